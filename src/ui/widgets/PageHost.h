#pragma once

#include <QPointer>
#include <QWidget>

// Where working windows live as pages (the main window). Windows and the commands that open
// them talk to this interface, never to the main window itself.
class PageHost
{
public:
    virtual ~PageHost() = default;

    static PageHost *current();           // null before the main window exists
    static void setCurrent(PageHost *host);

    // The window dialogs opened by commands belong to.
    virtual QWidget *hostWindow() = 0;

    // Opens a working window as a page, or brings it forward when it is open already.
    template <class T> T *ShowMPIForm(QPointer<T> &AForm)
    {
        if (!AForm) {
            AForm = new T(pageParent());
            addPage(AForm);
        }
        activatePage(AForm);
        return AForm;
    }
    // Called when a page's window goes: removes its tab.
    virtual void CloseMPISheet(QWidget *iTag) = 0;

protected:
    virtual QWidget *pageParent() const = 0;
    virtual void addPage(QWidget *w) = 0;
    virtual void activatePage(QWidget *w) = 0;
};

// Opens the page through the current host; does nothing without one.
template <class T> T *ShowPage(QPointer<T> &form)
{
    PageHost *host = PageHost::current();
    return host ? host->ShowMPIForm(form) : nullptr;
}
