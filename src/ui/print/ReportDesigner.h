#pragma once

#include "print/ReportEngine.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QStringList>

class Dataset;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The template designer: bands and their objects on a page drawn to scale, moved and sized
// with the mouse (or the arrow keys), their properties beside them, an expression helper that
// lists the fields, variables and functions, and a preview tab over sample data. It works on
// a template file: "保存" writes it.
class TfrmReportDesigner : public TfrmBase
{
    Q_OBJECT
public:
    TfrmReportDesigner(const QString &file, QWidget *parent = nullptr);
    ~TfrmReportDesigner() override;

    // Rows to preview with and to offer in the expression helper.
    void setSampleData(Dataset *master, Dataset *detail);

    Report::Template &model() { return m_t; }
    bool save();             // writes the file; false with the error shown
    bool modified() const { return m_modified; }
    bool savedOnce() const { return m_saved; }   // the file was written at least once
    void addObject(Report::ObjectType type);
    void addBand(Report::BandKind kind);
    void deleteSelection();
    void select(int band, int object);   // object -1: the band itself
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // Moves or sizes the selected object by millimetres (the mouse and the arrow keys do this).
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    void rebuild();
    QString expressionHelp(QWidget *parent, const QString &current);   // the helper dialog

    QGraphicsView *canvas;
    QTabWidget *tabs;
    QPushButton *btnSave, *btnClose, *btnAddText, *btnAddLine, *btnAddRect, *btnAddBarcode, *btnAddImage,
        *btnDelete, *btnExpr;
    QComboBox *cbbAddBand;
    // Properties of the selection
    QLineEdit *edtText, *edtFormat, *edtRows;
    QDoubleSpinBox *spX, *spY, *spW, *spH, *spFont, *spBandHeight, *spPageW, *spPageH, *spMargin;
    QComboBox *cbbAlign, *cbbSymbology;
    QCheckBox *chkBold, *chkFrame, *chkWrap, *chkPad;
    QLabel *lbSelection;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    class ObjectItem;
    friend class ObjectItem;
    double bandTop(int band) const;   // mm from the top of the canvas
    bool arrowKey(QKeyEvent *e);      // true when the key moved, sized or deleted
    void showProperties();
    void applyProperties();
    void changed();
    void refreshPreview();

    QString m_file;
    Report::Template m_t;
    QGraphicsScene *m_scene;
    class ReportPageView *m_previewPage;
    Report::Document m_previewDoc;   // the "预览" tab's pages
    Dataset *m_master = nullptr, *m_detail = nullptr;
    QStringList m_masterFields, m_detailFields;
    int m_band = -1, m_object = -1;
    bool m_modified = false;
    bool m_saved = false;
    bool m_loading = false;
};
