/*
 * Builds a short code of capitals and digits from a text, such as the initials of Chinese
 * syllables. MakeIMCode locks a mutex, walks the code points and joins what one shared ImCoder
 * returns for each. ImCoder converts the character to GBK and lets the bytes decide between ASCII,
 * numbered signs, full-width forms, Greek and, for the rest, ICU's Latin reading. Flag 1 asks for
 * whole syllables, 2 for a question mark where no reading exists, and 4 for punctuation too.
 */
#include "core/base/ImCode.h"

#include <QHash>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The code works on the GBK bytes of each character, as the codes were always defined on
// that code page; the per-character result is cached because the conversions and the
// transliterator are comparatively slow.
class ImCoder
{
public:
    ImCoder()
    {
        UErrorCode err = U_ZERO_ERROR;
        m_gbk = ucnv_open("GBK", &err);
        // With a null converter toGbk returns no bytes, so codes come out empty.
        if (U_FAILURE(err))
            m_gbk = nullptr;
        err = U_ZERO_ERROR;
        // The steps run in this order: 中 becomes zhōng, then zhong, then ZHONG.
        m_translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Any-Upper",
                                                             UTRANS_FORWARD, err));
        if (U_FAILURE(err))
            m_translit.reset();
    }
    ~ImCoder()
    {
        if (m_gbk)
            ucnv_close(m_gbk);
    }

    QString code(char32_t ch, int flags)
    {
        // compute reads only the low three flag bits, so they alone enter the key. A new flag must
        // widen this mask, or its results would mix with cached ones.
        const quint64 key = (quint64(ch) << 8) | quint64(flags & 7);
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        const QString r = compute(ch, flags);
        m_cache.insert(key, r);
        return r;
    }

private:
    QByteArray toGbk(char32_t ch)
    {
        if (!m_gbk)
            return {};
        const icu::UnicodeString us{UChar32(ch)};
        char buf[8];
        UErrorCode err = U_ZERO_ERROR;
        // Characters GBK cannot hold become '?', as a code-page conversion would make them.
        ucnv_setFromUCallBack(m_gbk, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
        // ICU calls do nothing while err holds a failure, so it is reset before each step.
        err = U_ZERO_ERROR;
        ucnv_setSubstChars(m_gbk, "?", 1, &err);
        err = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(m_gbk, buf, sizeof buf, us.getBuffer(), us.length(), &err);
        if (U_FAILURE(err) || n <= 0)
            return QByteArrayLiteral("?");
        return QByteArray(buf, n);
    }

    QString syllable(char32_t ch)
    {
        if (!m_translit)
            return {};
        icu::UnicodeString us{UChar32(ch)};
        m_translit->transliterate(us);
        QString s = QString(reinterpret_cast<const QChar *>(us.getBuffer()), us.length()).trimmed();
        // No reading: the transliterator hands the character back unchanged.
        for (QChar c : std::as_const(s))
            if (c.unicode() < u'A' || c.unicode() > u'Z')
                return {};
        return s.left(6);
    }

    static bool isAsciiAlnum(uchar c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    static QString numberOfA2(char32_t ch)
    {
        struct Run { char32_t first, last; int startValue; };
        static const Run runs[] = {
            {0x2170, 0x2179, 1},   // ⅰ … ⅹ
            {0x2488, 0x249B, 1},   // ⒈ … ⒛
            {0x2474, 0x2487, 1},   // ⑴ … ⒇
            {0x2460, 0x2469, 1},   // ① … ⑩
            {0x3220, 0x3229, 1},   // ㈠ … ㈩
            {0x2160, 0x216B, 1},   // Ⅰ … Ⅻ
        };
        // The distance from the start of a run gives the number: ⒌ is 0x248C, four after 0x2488,
        // so 5. A sign outside the runs adds nothing.
        for (const Run &r : runs)
            if (ch >= r.first && ch <= r.last)
                return QString::number(int(ch - r.first) + r.startValue);
        return {};
    }

    QString compute(char32_t ch, int flags)
    {
        const QByteArray b = toGbk(ch);
        QString out;
        qsizetype i = 0;
        while (i < b.size()) {
            const uchar c = uchar(b[i]);
            const bool single = c < 0x81 || i + 1 >= b.size() || uchar(b[i + 1]) < 0x40;
            if (single) {
                // A character that GBK lacks arrives here as '?', so it shows only with flag 4,
                // not with flag 2.
                if ((flags & 4) || isAsciiAlnum(c))
                    out += QChar(char16_t(c)).toUpper();
                ++i;
                continue;
            }
            const uchar t = uchar(b[i + 1]);
            i += 2;
            if (c == 0xA2) {
                if (t >= 0xA1)
                    out += numberOfA2(ch);
                else if (flags & 2)
                    out += u'?';
            } else if (c == 0xA3) {
                // In the trail byte, full-width forms sit 0x80 above ASCII: Ａ is A3 C1, and 0xC1 -
                // 0x80 = 0x41, the letter A.
                const uchar a = uchar(t - 0x80);
                if ((flags & 4) || isAsciiAlnum(a))
                    out += QChar(char16_t(a)).toUpper();
            } else if (c == 0xA6) {
                static const char *const greek[] = {"A", "B", "G", "D", "E", "Z", "E", "TH",
                                                    "I", "K", "L", "M", "N", "X", "O", "P",
                                                    "R", "S", "T", "U", "PH", "KH", "PS", "O"};
                int idx = -1;
                // Capitals start at A1 and small letters at C1 in the same order, so both share
                // one table: θ has trail byte C8, index 7, TH.
                if (t >= 0xA1 && t <= 0xB8)
                    idx = t - 0xA1;
                else if (t >= 0xC1 && t <= 0xD8)
                    idx = t - 0xC1;
                if (idx >= 0)
                    out += QLatin1StringView(greek[idx]);
            } else {
                const QString syl = syllable(ch);
                if (syl.isEmpty()) {
                    if (flags & 2)
                        out += u'?';
                } else {
                    out += (flags & 1) ? syl : syl.left(1);
                }
            }
        }
        return out;
    }

    UConverter *m_gbk = nullptr;
    std::unique_ptr<icu::Transliterator> m_translit;
    QHash<quint64, QString> m_cache;
};

} // namespace

QString MakeIMCode(const QString &text, int flags, int maxLength)
{
    // Built on the first call and shared by all threads; the converter and the cache change during
    // use, hence the lock.
    static ImCoder coder;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QString out;
    for (char32_t ch : text.toUcs4()) {
        out += coder.code(ch, flags);
        // One character can add several letters, so the text may overshoot and is cut below: 中
        // with flag 1 and a limit of 3 ends as ZHO. A negative maxLength means no limit.
        if (maxLength >= 0 && out.size() >= maxLength)
            break;
    }
    if (maxLength >= 0 && out.size() > maxLength)
        out.truncate(maxLength);
    return out;
}
