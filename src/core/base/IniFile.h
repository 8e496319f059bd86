#pragma once

#include <QString>
#include <QStringList>
#include <QList>

// A profile file: [sections] with key=value lines. Section and key names compare without
// regard to case; a write replaces the value in place (keeping the key's position and the
// file's other lines) or appends it at the end of its section. Changes are written, UTF-8,
// by sync() and by the destructor; a file that was only read is never rewritten.
class IniFile
{
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    // A settings file is a few kilobytes; one beyond this is damaged or not ours. It is not
    // read (every value reads as its default) and never written over.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    QString path() const { return m_path; }
    bool exists() const;
    bool tooLarge() const { return m_tooLarge; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    QStringList readSection(const QString &section) const;   // key names in file order
    QStringList sections() const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes pending changes; returns false when the file could not be written.
    bool sync();

private:
    struct Entry { QString key; QString value; QString raw; bool isKey = false; };
    struct Section { QString name; QList<Entry> entries; };

    void load();
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Entry *findKey(const Section &s, const QString &key) const;

    QString m_path;
    QList<Section> m_sections;   // the first one, with an empty name, holds lines before any section
    bool m_dirty = false;
    bool m_tooLarge = false;
};
