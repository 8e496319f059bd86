/*
 * Keeps a whole settings file in memory as an ordered list of sections and lines, and answers
 * lookups from that copy. The constructor parses once through load(), so later changes on disk are
 * not seen. Typed reads and writes build on readString() and writeString(). Writers change the
 * copy and set m_dirty, without which sync() does not touch the disk. m_sections[0] is the
 * nameless head of the file, so searches by name start at index 1.
 */
#include "core/base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    load();
}

IniFile::~IniFile()
{
    // The result is dropped here; a caller that must know whether the save worked calls sync()
    // beforehand.
    sync();
}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

void IniFile::load()
{
    m_sections.clear();
    // Needed even when the file stays unread: without it the first section written would land at
    // index 0, where findSection() does not look.
    m_sections.append(Section{});
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    if (f.size() > kMaxFileSize) {
        m_tooLarge = true;
        return;
    }
    // One byte over the limit is requested, so a longer result proves there was more while memory
    // use stays bounded.
    QByteArray bytes = f.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {   // grew while we looked, or a device without a size
        m_tooLarge = true;
        return;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Files written by other tools on Chinese desktops are often in GB18030.
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            text = gb.decode(bytes);
    }
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Text ending in a line break splits into one extra empty piece, which would come back as
        // a blank line on saving.
        if (n == lines.size() - 1 && line.isEmpty())
            break;
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Entry e;
        e.raw = line;
        const qsizetype eq = line.indexOf(u'=');
        // Blank lines, ';' lines and lines starting with '=' stay raw text. The first '=' splits:
        // "a = b=c" has key "a" and value "b=c".
        if (eq > 0 && !t.startsWith(u';')) {
            e.isKey = true;
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        m_sections.last().entries.append(e);
    }
}

// The first match wins; a later section of the same name is kept but not reached. The pointer goes
// stale once m_sections gains or loses an element.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Entry *IniFile::findKey(const Section &s, const QString &key) const
{
    for (const Entry &e : s.entries)
        if (e.isKey && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool IniFile::sectionExists(const QString &section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    const Entry *e = findKey(*s, key);
    return e ? e->value : def;
}

// Missing, empty, non-numeric and out-of-range values give def. "0x1F" fails as decimal, loses its
// prefix and is read in base 16 as 31.
int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString v = readString(section, key, QString());
    if (v.isEmpty())
        return def;
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && v.startsWith(u"0x"_s, Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

// Nonzero numbers are true; a word such as "true" is not a number and gives def.
bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.isKey)
                keys << e.key;
    return keys;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        names << m_sections[i].name;
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Line breaks would split the entry; the file keeps one value per line.
    QString v = value;
    // CR LF goes first so that the pair becomes one space, not two.
    v.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (e.isKey && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (e.value != v) {
                e.value = v;
                // Empty raw text tells sync() to rebuild the line from key and value; otherwise
                // the old line would be written again.
                e.raw.clear();
                m_dirty = true;
            }
            return;
        }
    }
    // Append after the last key line, before any trailing blank lines of the section.
    qsizetype at = s->entries.size();
    // Keys written earlier have empty raw text too, so isKey is needed to stop at them. After one
    // key and two blank lines, at goes from 3 to 1.
    while (at > 0 && s->entries[at - 1].raw.trimmed().isEmpty() && !s->entries[at - 1].isKey)
        --at;
    s->entries.insert(at, Entry{key, v, QString(), true});
    m_dirty = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

// Removes the heading with its lines, comments included, for the first match alone.
void IniFile::eraseSection(const QString &section)
{
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            m_dirty = true;
            return;
        }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->entries.size(); ++i)
        if (s->entries[i].isKey && s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            s->entries.removeAt(i);
            m_dirty = true;
            return;
        }
}

bool IniFile::sync()
{
    // Tested before m_tooLarge, so an oversized file without pending changes still counts as
    // success.
    if (!m_dirty)
        return true;
    if (m_tooLarge)   // what we would write is not what the file holds
        return false;
    QString out;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        if (i > 0)
            out += u'[' + s.name + u"]\n"_s;
        for (const Entry &e : s.entries) {
            // Untouched lines keep their spacing, changed and new keys become plain key=value.
            // Line ends come out as LF, since load() dropped the CR.
            if (e.isKey && e.raw.isEmpty())
                out += e.key + u'=' + e.value + u"\n"_s;
            else
                out += e.raw + u"\n"_s;
        }
    }
    // QSaveFile replaces the target in commit(), so a failed save leaves the old file whole. A
    // failed write() makes commit() fail as well.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.toUtf8());
    if (!f.commit())
        return false;
    // Still set after a failed save, so the next sync() or the destructor tries again.
    m_dirty = false;
    return true;
}
