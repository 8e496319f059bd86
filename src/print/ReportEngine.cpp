/*
 * Lays a template and its data out as pages of positioned texts, lines, boxes, barcodes and
 * images. Layout() runs a Layouter, which places the bands, breaks pages and asks its Evaluator
 * for the text of each object. The Evaluator answers plain fields and variables itself and hands
 * other expressions to a JavaScript engine, which is created on first need and watched by a thread
 * for time and memory. Page headers, footers and texts with the page total come last, once the
 * pages are counted. Refusals and failing expressions end up in the document's error list.
 */
#include "print/ReportEngine.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Report {

// A symbology other than auto is returned as it stands. For 1234567890128 the digits at even
// indexes add up to 26 and those at odd indexes to 22, so sum is 26 + 3 × 22 = 92 and the check
// digit is 10 − 2 = 8, which matches: ean13.
QString ResolveSymbology(const QString &symbology, const QString &data)
{
    if (symbology.compare(u"auto"_s, Qt::CaseInsensitive) != 0)
        return symbology;
    // Thirteen digits whose last is their check digit are an EAN-13 (what shops' goods carry).
    static const QRegularExpression digits13(u"^[0-9]{13}$"_s);
    if (digits13.match(data).hasMatch()) {
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (data.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
        // The outer % 10 turns a 10 into 0 when the sum already ends in 0.
        if ((10 - sum % 10) % 10 == data.at(12).unicode() - u'0')
            return u"ean13"_s;
    }
    return u"code128"_s;
}

namespace {

const QString kMaster = u"主表"_s;
const QString kDetail = u"从表"_s;

// Decimals as counts of 0.0001, so sums and formats of amounts stay exact.
std::optional<qint64> unitsOf(const QString &text)
{
    // An empty text, a lone dot or anything else that isn't a plain decimal gives no value. More
    // than 14 whole digits are refused, because 14 digits times 10000 still fit in 64 bits.
    static const QRegularExpression re(u"^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"_s);
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) || m.captured(2).size() > 14)
        return std::nullopt;
    QString frac = m.captured(3);
    qint64 units = m.captured(2).toLongLong() * 10000;
    int roundUp = 0;
    if (frac.size() > 4) {
        roundUp = frac.at(4) >= u'5' ? 1 : 0;
        frac.truncate(4);
    }
    // 12.34567 gives 120000 + 3456 + 1 = 123457: the fifth decimal, 7, rounds up. The digits are
    // padded to four places, so .5 counts as 5000, and a carry as in 1.99996 runs into the whole
    // part by itself.
    units += (frac + u"0000"_s).left(4).toLongLong() + roundUp;
    return m.captured(1) == u"-"_s ? -units : units;
}

qint64 unitsOfDouble(double v) { return qint64(std::llround(v * 10000.0)); }

// Display patterns: "0", "0.00", "0.##", "#,##0.00"; rounds half away from zero.
QString formatUnits(qint64 units, const QString &pattern)
{
    // With "#,##0.00" the amount 1234.5678, held as 12345678, gives step 100 and a = (12345678 +
    // 50) / 100 = 123457, which splits into 1234 and 57 and prints as 1,234.57. Decimals stop at
    // four, as the units hold no more.
    const qsizetype dot = pattern.indexOf(u'.');
    const QString frac = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int fixed = int(frac.count(u'0'));
    const int optional = int(frac.count(u'#'));
    const int decimals = std::min(4, fixed + optional);
    const bool group = pattern.left(dot < 0 ? pattern.size() : dot).contains(u',');
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const bool negative = units < 0;
    qint64 a = negative ? -units : units;
    a = (a + step / 2) / step;   // to `decimals` places
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString whole = QString::number(a / scale);
    QString fraction = decimals ? QString::number(a % scale).rightJustified(decimals, u'0') : QString();
    // The # places drop trailing zeros while the 0 places stay: 2.5 under "0.##" goes from 50 to 5
    // and prints as 2.5.
    while (fraction.size() > fixed && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (group)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    QString out = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // a is already rounded here, so −0.004 under "0.00" prints as 0.00 without a sign.
    if (negative && a != 0)
        out.prepend(u'-');
    return out;
}

QString plainText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Bool: return v.toBool() ? u"是"_s : u"否"_s;
    case QMetaType::QDate: return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime: return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
        return QString::number(d, 'g', 15);
    }
    default: return v.toString();
    }
}

QString displayText(const QVariant &v, bool number, const QString &format)
{
    // Text is formatted only when its field is declared a number; doubles and integers are
    // formatted in any case. A value that can't be read as a decimal falls back to its plain text.
    if (format.isEmpty() || !v.isValid())
        return plainText(v);
    std::optional<qint64> u;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        u = unitsOfDouble(v.toDouble());
    else if (number)
        u = unitsOf(v.toString());
    return u ? formatUnits(*u, format) : plainText(v);
}

struct Segment
{
    bool expression = false;
    QString text;
};

// "单号：[主表.BILLCODE]" → literal, expression. Brackets inside quotes or nested brackets
// belong to the expression.
QList<Segment> split(const QString &text)
{
    // For x[a[0]]y the depth goes 1, 2, 1, 0, so the expression is a[0], between the literals x
    // and y.
    QList<Segment> out;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'[') {
            literal += text[i];
            continue;
        }
        int depth = 0;
        QChar quote;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']' && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) {   // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty())
            out.append({false, literal});
        literal.clear();
        out.append({true, text.mid(i + 1, j - i - 1).trimmed()});
        i = j;
    }
    if (!literal.isEmpty())
        out.append({false, literal});
    return out;
}

// The place an expression is evaluated for. line counts detail rows from 1 through the whole
// document and is 0 outside them, whereas detailRow counts from 0.
struct Context
{
    int detailRow = -1;   // -1: no detail row; -2: a blank padding row
    int page = 1, totalPages = 1;
    int line = 0;
};

// A program function as JavaScript sees it: one argument, one value.
class Callable : public QObject
{
    Q_OBJECT
public:
    explicit Callable(std::function<QVariant(const QVariant &)> f) : m_f(std::move(f)) {}
    Q_INVOKABLE QVariant call(const QVariant &arg) { return m_f(arg); }

private:
    std::function<QVariant(const QVariant &)> m_f;
};

// The memory this process holds now, in bytes (resident pages).
qint64 residentBytes()
{
    // The second number in statm is the resident set, counted in pages. When it can't be read the
    // result is 0, so the memory limit doesn't trip and the time limit is the one left in force.
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.read(200).split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * qint64(::sysconf(_SC_PAGESIZE)) : 0;
}

// Interrupts a script that runs too long or takes too much memory (a template's endless loop
// or hoard must not hang the program or eat the machine): one thread per engine, watching
// the call in progress.
class Watchdog
{
public:
    static constexpr qint64 kLimitMs = 3000;
    Watchdog(QJSEngine *engine, qint64 memoryCeiling)
        : m_engine(engine), m_ceiling(memoryCeiling), m_thread([this] { watch(); })
    {
    }
    // Stops and joins the thread, which still holds the engine pointer; the engine therefore has
    // to outlive this object.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // A call may run for at most limitMs. Under the lock: once end() has returned, no
    // interruption meant for this call can reach the next one.
    void begin(qint64 limitMs)
    {
        std::lock_guard lock(m_mutex);
        m_limit.store(limitMs);
        m_started.store(QDateTime::currentMSecsSinceEpoch());
    }
    void end()
    {
        std::lock_guard lock(m_mutex);
        m_started.store(0);
    }
    // Said by the watching thread; checkNow also looks (a hoard grows over many short calls).
    bool overMemory(bool checkNow)
    {
        if (checkNow && residentBytes() > m_ceiling)
            m_overMemory.store(true);
        return m_overMemory.load();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Waiting releases the mutex, so begin() and end() can get in between checks. With a
            // look about every 50 ms, a call can overrun its limit by roughly that much before it
            // is stopped.
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            const qint64 started = m_started.load();
            if (!started)
                continue;
            // Too much time only interrupts the call, while too much memory also sets a lasting
            // flag that makes the Evaluator give up scripts altogether.
            if (QDateTime::currentMSecsSinceEpoch() - started > m_limit.load()) {
                m_engine->setInterrupted(true);
            } else if (residentBytes() > m_ceiling) {
                m_overMemory.store(true);
                m_engine->setInterrupted(true);
            }
        }
    }
    QJSEngine *m_engine;
    qint64 m_ceiling;
    std::atomic<qint64> m_started{0};
    std::atomic<qint64> m_limit{kLimitMs};
    std::atomic<bool> m_overMemory{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // The thread starts during construction and uses the other members at once, so it has to stay
    // the last member declared.
    std::thread m_thread;
};

// Turns bracketed expressions into values and text for one layout. It keeps a reference to the
// inputs, so they must outlive it. Fields and variables are indexed in upper case, which makes
// lookups ignore case.
class Evaluator
{
public:
    explicit Evaluator(const Inputs &in) : m_in(in)
    {
        for (auto it = in.variables.cbegin(); it != in.variables.cend(); ++it)
            m_vars.insert(it.key().toUpper(), it.value());
        if (in.master)
            indexFields(*in.master, m_masterFields);
        if (in.detail)
            indexFields(*in.detail, m_detailFields);
    }

    // The value of one [expression].
    QVariant value(const QString &expr, const Context &c, bool *number)
    {
        *number = false;
        // A lone field such as 主表.BILLCODE or a lone known name is answered here without starting
        // the script engine. Page, TotalPages and Line are tested before the variables, so a
        // variable of the same name is not reached.
        static const QRegularExpression field(u"^(主表|从表)\\s*\\.\\s*\"?([\\w$]+)\"?$"_s,
                                              QRegularExpression::UseUnicodePropertiesOption);
        static const QRegularExpression name(u"^[\\p{L}_][\\w]*$"_s, QRegularExpression::UseUnicodePropertiesOption);
        if (const auto m = field.match(expr); m.hasMatch()) {
            const bool master = m.captured(1) == kMaster;
            return fieldValue(master, m.captured(2).toUpper(), c, number);
        }
        if (name.match(expr).hasMatch()) {
            const QString up = expr.toUpper();
            if (up == u"PAGE"_s)
                return c.page;
            if (up == u"TOTALPAGES"_s)
                return c.totalPages;
            if (up == u"LINE"_s)
                return c.detailRow == -2 ? QVariant() : QVariant(c.line);
            if (m_vars.contains(up))
                return m_vars.value(up);
        }
        if (c.detailRow == -2)
            return {};   // blank padding rows show no values
        return script(expr, c);
    }

    QString text(const QString &raw, const QString &format, const Context &c)
    {
        // split() runs once per distinct text. segs refers into m_segments, so nothing called in
        // the loop may add to that hash.
        auto cached = m_segments.constFind(raw);
        if (cached == m_segments.cend())
            cached = m_segments.insert(raw, split(raw));
        const QList<Segment> &segs = *cached;
        QString out;
        for (const Segment &s : segs) {
            if (!s.expression) {
                out += s.text;
                continue;
            }
            bool number = false;
            const QVariant v = value(s.text, c, &number);
            out += displayText(v, number, pattern(format));
        }
        return out;
    }

    QStringList errors;

    // A format may name a variable holding the pattern ("PriceSet", "CountSet", "MoneySet": the
    // account set's own decimals), or be the pattern itself ("0.00").
    QString pattern(const QString &format) const
    {
        if (format.isEmpty() || format.at(0).isDigit() || format.at(0) == u'#' || format.at(0) == u'.')
            return format;
        for (auto it = m_in.variables.cbegin(); it != m_in.variables.cend(); ++it)
            if (it.key().compare(format, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        // Without the variables (a layout outside the program): what the templates once said.
        if (format.compare(u"CountSet"_s, Qt::CaseInsensitive) == 0)
            return u"0.##"_s;
        if (format.compare(u"PriceSet"_s, Qt::CaseInsensitive) == 0
            || format.compare(u"MoneySet"_s, Qt::CaseInsensitive) == 0)
            return u"0.00"_s;
        return format;
    }

private:
    void indexFields(const DataSource &src, QHash<QString, int> &index)
    {
        const QStringList f = src.fields();
        for (int i = 0; i < f.size(); ++i)
            index.insert(f[i].toUpper(), i);
    }

    QVariant fieldValue(bool master, const QString &upper, const Context &c, bool *number)
    {
        const DataSource *src = master ? m_in.master : m_in.detail;
        const int row = master ? m_in.masterRow : c.detailRow;
        if (!master && c.detailRow == -2)
            return {};
        const int f = (master ? m_masterFields : m_detailFields).value(upper, -1);
        // A name that doesn't exist is reported, but a row out of range, such as a detail field
        // used in the title band where detailRow is −1, just gives an empty value.
        if (!src || f < 0 || row < 0 || row >= src->rowCount()) {
            if (!src || f < 0)
                note(u"没有字段：%1.%2"_s.arg(master ? kMaster : kDetail, upper));
            return {};
        }
        *number = src->isNumber(f);
        return src->value(row, f);
    }

    // Builds the object that scripts read as 主表 or 从表, with upper-case field names to match
    // rewrite(). A null becomes JavaScript null, so 主表.YHMONEY || 0 gives 0; an invalid row gives
    // an object without fields, on which a read yields undefined instead of an exception.
    QJSValue rowObject(const DataSource *src, const QHash<QString, int> &fields, int row)
    {
        QJSValue o = m_js->newObject();
        if (!src || row < 0 || row >= src->rowCount())
            return o;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            const QVariant v = src->value(row, it.value());
            QJSValue jv;
            if (!v.isValid() || v.isNull())
                jv = QJSValue(QJSValue::NullValue);
            else if (src->isNumber(it.value()))
                jv = QJSValue(v.toString().toDouble());
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                jv = QJSValue(v.toDouble());
            else if (v.typeId() == QMetaType::Bool)
                jv = QJSValue(v.toBool());
            else
                jv = QJSValue(plainText(v));
            o.setProperty(it.key(), jv);
        }
        return o;
    }

    void setUpScript()
    {
        m_js = std::make_unique<QJSEngine>();
        m_watchdog = std::make_unique<Watchdog>(m_js.get(), m_memoryCeiling);
        m_js->installExtensions(QJSEngine::ConsoleExtension);
        QJSValue global = m_js->globalObject();
        for (auto it = m_vars.cbegin(); it != m_vars.cend(); ++it)
            global.setProperty(it.key(), m_js->toScriptValue(it.value().typeId() == QMetaType::QString
                                                                   ? QVariant(it.value().toString())
                                                                   : it.value()));
        global.setProperty(kMaster, rowObject(m_in.master, m_masterFields, m_in.masterRow));
        // The program's functions; names are matched without regard to case (the text is
        // rewritten to the registered spelling before it is compiled).
        for (auto it = m_in.functions.cbegin(); it != m_in.functions.cend(); ++it) {
            const auto fn = it.value();
            // A Callable without a parent belongs to the script engine and is freed with it.
            global.setProperty(it.key(), m_js->newQObject(new Callable(fn)).property(u"call"_s));
        }
        m_sum = m_js->newQObject(new Callable([this](const QVariant &field) { return sum(field.toString()); }));
        global.setProperty(u"Sum"_s, m_sum.property(u"call"_s));
    }

    // Adds the column over the whole detail source in units of 0.0001, so 0.1 and 0.2 add up as
    // 1000 + 2000 = 3000, giving 0.3. The field may be written with or without the 从表. prefix.
    // Empty or unreadable values count as 0, and an unknown field is noted and gives no value.
    QVariant sum(const QString &field)
    {
        QString f = field.trimmed();
        if (f.startsWith(kDetail + u'.'))
            f = f.mid(kDetail.size() + 1);
        const int i = m_detailFields.value(f.toUpper(), -1);
        if (!m_in.detail || i < 0) {
            note(u"没有字段：%1.%2"_s.arg(kDetail, f));
            return {};
        }
        qint64 total = 0;
        for (int r = 0; r < m_in.detail->rowCount(); ++r) {
            const QVariant v = m_in.detail->value(r, i);
            const auto u = v.typeId() == QMetaType::Double ? std::optional(unitsOfDouble(v.toDouble())) : unitsOf(v.toString());
            total += u.value_or(0);
        }
        return double(total) / 10000.0;   // exact to the fourth decimal for any sum a bill holds
    }

    // JavaScript names are case-sensitive and the globals are set under fixed spellings, so the
    // text is brought to those first: 主表."billcode" becomes 主表.BILLCODE, sum( becomes Sum(, and a
    // variable's name becomes upper case.
    QString rewrite(const QString &expr) const
    {
        QString out = expr;
        // 主表.billcode → 主表.BILLCODE; the field name in double quotes, 主表."BILLCODE", too.
        static const QRegularExpression field(u"(主表|从表)\\s*\\.\\s*\"?([\\p{L}_$][\\w$]*)\"?"_s,
                                              QRegularExpression::UseUnicodePropertiesOption);
        QString rebuilt;
        qsizetype last = 0;
        for (auto it = field.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            rebuilt += out.mid(last, m.capturedStart() - last) + m.captured(1) + u'.' + m.captured(2).toUpper();
            last = m.capturedEnd();
        }
        out = rebuilt + out.mid(last);
        QStringList names = m_in.functions.keys();
        names << u"Sum"_s;
        for (const QString &n : std::as_const(names)) {
            const QRegularExpression call(u"\\b"_s + QRegularExpression::escape(n) + u"\\s*\\("_s,
                                          QRegularExpression::CaseInsensitiveOption);
            out.replace(call, n + u'(');
        }
        // Variables by their upper-case names.
        for (auto it = m_vars.cbegin(); it != m_vars.cend(); ++it) {
            // The look-arounds leave alone a name after a dot, one that is part of a longer word,
            // and one followed directly by a bracket, which is a function call.
            const QRegularExpression var(u"(?<![\\w.])"_s + QRegularExpression::escape(it.key()) + u"(?![\\w(])"_s,
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
            out.replace(var, it.key());
        }
        return out;
    }

    // Compiles an expression once into a function without arguments and calls that for each use
    // with fresh globals. An expression that fails to compile or runs too long is kept as an empty
    // QJSValue, so later rows get an empty value at once; one that throws is tried again for the
    // next row.
    QVariant script(const QString &expr, const Context &c)
    {
        if (m_exhausted) {
            stopScripts();   // no value of the engine is held any more here
            return {};
        }
        if (!m_js)
            setUpScript();
        auto fn = m_compiled.constFind(expr);
        // The wrapping function leaves the expression unevaluated until it is called. The line
        // break before its closing bracket keeps a // comment at the end of an expression from
        // swallowing the bracket.
        if (fn == m_compiled.cend()) {
            // Compiling runs the text too (a text can close the function and go on): it is
            // watched and counted like a call.
            const QJSValue f = watched([&] { return m_js->evaluate(u"(function(){ return ("_s + rewrite(expr) + u"\n); })"_s); });
            if (m_exhausted)
                return {};
            if (m_js->isInterrupted()) {
                // The interrupt stays in force until it is cleared, and later scripts would stop
                // at once.
                m_js->setInterrupted(false);
                note(u"[%1]：运行超过%2秒，已停止。"_s.arg(expr).arg(Watchdog::kLimitMs / 1000));
                fn = m_compiled.insert(expr, QJSValue());
            } else if (f.isError()) {
                note(u"[%1]：%2"_s.arg(expr, f.toString()));
                fn = m_compiled.insert(expr, QJSValue());
            } else {
                fn = m_compiled.insert(expr, f);
            }
        }
        if (!fn->isCallable())
            return {};
        QJSValue global = m_js->globalObject();
        // The row object is rebuilt only when the row changes. m_scriptRow starts at −100, which
        // is no row, so the first call builds it even for row −1.
        if (c.detailRow != m_scriptRow) {
            global.setProperty(kDetail, rowObject(m_in.detail, m_detailFields, c.detailRow));
            m_scriptRow = c.detailRow;
        }
        global.setProperty(u"Page"_s, c.page);
        global.setProperty(u"TotalPages"_s, c.totalPages);
        global.setProperty(u"Line"_s, c.line);
        const QJSValue callable = *fn;
        const QJSValue r = watched([&] { return callable.call(); });
        if (m_exhausted)
            return {};
        if (m_js->isInterrupted()) {
            m_js->setInterrupted(false);
            note(u"[%1]：运行超过%2秒，已停止。"_s.arg(expr).arg(Watchdog::kLimitMs / 1000));
            m_compiled[expr] = QJSValue();   // not run again for the next rows
            return {};
        }
        if (r.isError()) {
            note(u"[%1]：%2"_s.arg(expr, r.toString()));
            return {};
        }
        if (r.isNull() || r.isUndefined())
            return {};
        if (r.isNumber())
            return r.toNumber();
        if (r.isBool())
            return r.toBool();
        return r.toString();
    }

    // Runs a piece of script under the watchdog and the layout's budget; past the budget (time
    // or memory) every script stops (m_exhausted).
    QJSValue watched(const std::function<QJSValue()> &run)
    {
        // The call gets what is left of the layout's budget, at most 3000 ms and at least 1: with
        // 800 ms left the limit is 800.
        const qint64 left = m_in.scriptBudgetMs - m_spent.elapsed();
        m_spent.resume();
        m_watchdog->begin(std::clamp<qint64>(left, 1, Watchdog::kLimitMs));
        const QJSValue r = run();
        m_watchdog->end();
        m_spent.pause();
        // Measuring memory means reading a file, so here it is done after every sixteenth call;
        // the watching thread also looks while a call runs.
        if (m_watchdog->overMemory(++m_calls % 16 == 0)) {
            // What the expressions hold on to goes with the engine; none of them runs again.
            note(u"表达式占用的内存超过%1 MB，其余表达式已停止。"_s.arg(m_in.scriptMemoryMb));
            m_exhausted = true;   // the engine goes at the next expression, once r is gone
        } else if (m_spent.elapsed() >= m_in.scriptBudgetMs) {
            note(u"表达式的运行时间合计超过%1秒，其余表达式已停止。"_s.arg(m_in.scriptBudgetMs / 1000.0));
            m_exhausted = true;
        }
        return r;
    }

    // Releases the values held in m_compiled and m_sum first, then the watchdog, whose thread uses
    // the engine, and the engine last.
    void stopScripts()
    {
        m_exhausted = true;
        if (!m_js)
            return;
        m_compiled.clear();
        m_sum = QJSValue();
        m_watchdog.reset();
        m_js.reset();
    }

    // A failing expression in a list of 500 rows would otherwise be listed 500 times.
    void note(const QString &e)
    {
        if (!m_noted.contains(e)) {
            m_noted.insert(e);
            errors << e;
        }
    }

    const Inputs &m_in;
    QHash<QString, QVariant> m_vars;
    QHash<QString, int> m_masterFields, m_detailFields;
    QHash<QString, QList<Segment>> m_segments;
    QHash<QString, QJSValue> m_compiled;
    std::unique_ptr<QJSEngine> m_js;
    std::unique_ptr<Watchdog> m_watchdog;   // declared after the engine: goes first
    QJSValue m_sum;
    int m_scriptRow = -100;
    QSet<QString> m_noted;
    bool m_exhausted = false;   // the layout's budget is spent: no expression runs any more
    quint64 m_calls = 0;
    // Time spent in expressions, counted only while one runs.
    struct Stopwatch
    {
        qint64 total = 0;
        QElapsedTimer running;
        void resume() { running.start(); }
        void pause()
        {
            total += running.elapsed();
            running.invalidate();
        }
        qint64 elapsed() const { return total + (running.isValid() ? running.elapsed() : 0); }
    } m_spent;
    // The limit is the memory in use when the layout starts plus the allowance, so what the
    // program already holds doesn't count against scripts. m_in has to be declared earlier, as
    // this initialiser reads it.
    qint64 m_memoryCeiling = residentBytes() + qint64(m_in.scriptMemoryMb) * 1024 * 1024;
};

// Places bands on pages.
class Layouter
{
public:
    Layouter(const Template &t, const Inputs &in) : m_t(t), m_in(in), m_eval(in) {}

    // On a refusal the pages laid out so far are dropped: the result has the template's paper
    // size, no pages, and the reason after any errors already noted.
    Document run()
    {
        try {
            return layOut();
        } catch (const Refused &r) {
            Document d;
            d.width = m_t.page.width;
            d.height = m_t.page.height;
            d.errors = m_eval.errors;
            d.errors << r.reason;
            return d;
        }
    }

private:
    // A template or a layout beyond the sizes a template may have: no pages, the reason listed.
    struct Refused
    {
        QString reason;
    };

    void checkSizes() const
    {
        if (m_t.bands.size() > Limits::kMaxBands)
            throw Refused{u"模板中的数据栏超过%1个，不能使用。"_s.arg(Limits::kMaxBands)};
        qsizetype objects = 0;
        for (const Band &b : m_t.bands)
            objects += b.objects.size();
        if (objects > Limits::kMaxObjects)
            throw Refused{u"模板中的对象超过%1个，不能使用。"_s.arg(Limits::kMaxObjects)};
        const Band *detail = m_t.band(BandKind::Detail);
        // Written as a negated comparison so that a height that is not a number is refused too, as
        // with the paper size below. The minimum makes sure that a page is full after a bounded
        // number of rows.
        if (detail && !(detail->height >= Limits::kMinDetailHeight))
            throw Refused{u"明细数据栏的高度太小（%1毫米），模板不能使用。"_s.arg(detail->height)};
        const PageSetup &p = m_t.page;
        if (!(p.width > p.left + p.right) || !(p.height > p.top + p.bottom) || p.width > 10000 || p.height > 10000)
            throw Refused{u"模板的纸张大小或页边距不正确，不能使用。"_s};
        if (p.columns > 100)
            throw Refused{u"模板的分栏数超过100栏，不能使用。"_s};
    }

public:
    Document layOut()
    {
        checkSizes();
        const PageSetup &p = m_t.page;
        m_doc.width = p.width;
        m_doc.height = p.height;
        const Band *footer = m_t.band(BandKind::PageFooter);
        // The footer's height is held back from the start, so bands break above it. For a page of
        // 140 mm with a bottom margin of 8 and a footer of 6, m_bottom is 126.
        m_bottom = p.height - p.bottom - (footer ? footer->height : 0);
        newPage();
        if (const Band *b = m_t.band(BandKind::Title))
            place(*b, {}, true);
        if (const Band *b = m_t.band(BandKind::Master))
            place(*b, {}, true);
        details();
        if (const Band *b = m_t.band(BandKind::Summary))
            place(*b, {}, true);
        // Page headers and footers now that the pages are counted, and the texts that named
        // the count.
        const int total = int(m_doc.pages.size());
        m_countingDone = true;
        for (const Pending &p : std::as_const(m_pending)) {
            Context c = p.context;
            c.totalPages = total;
            m_doc.pages[p.page].texts[p.item].text = m_eval.text(p.object->text, p.object->format, c);
        }
        for (int i = 0; i < total; ++i) {
            Context c;
            c.page = i + 1;
            c.totalPages = total;
            if (const Band *b = m_t.band(BandKind::PageHeader))
                emitBand(*b, p.left, p.top, c, i, false);
            if (footer)
                emitBand(*footer, p.left, m_bottom, c, i, false);
        }
        m_doc.errors = m_eval.errors;
        return m_doc;
    }

private:
    // Starts the cursor below the space for the page header, which is filled in after the pages
    // are counted. m_fresh then stays true until something other than the detail header is placed.
    void newPage()
    {
        if (m_doc.pages.size() >= Limits::kMaxPages)
            throw Refused{u"页数超过%1页，已停止。"_s.arg(Limits::kMaxPages)};
        m_doc.pages.append(Page());
        m_y = m_t.page.top;
        if (const Band *b = m_t.band(BandKind::PageHeader))
            m_y += b->height;
        m_fresh = true;
    }

    // Places a band at the cursor, on a new page when it does not fit (unless the page is
    // still empty: a band taller than a page is cut, never repeated forever).
    void place(const Band &b, const Context &c, bool breakBefore)
    {
        // 1e-6 allows for rounding in added heights: a band that ends exactly at m_bottom still
        // fits.
        if (breakBefore && m_y + b.height > m_bottom + 1e-6 && !pageEmpty())
            newPage();
        Context cc = c;
        cc.page = int(m_doc.pages.size());
        emitBand(b, m_t.page.left, m_y, cc, int(m_doc.pages.size()) - 1, false);
        m_y += b.height;
        // The detail header alone does not make a page "used": the first row that does not fit
        // below it takes it along to the next page.
        if (b.kind != BandKind::Header)
            m_fresh = false;
    }

    bool pageEmpty() const
    {
        const PageSetup &p = m_t.page;
        const Band *ph = m_t.band(BandKind::PageHeader);
        return std::abs(m_y - (p.top + (ph ? ph->height : 0))) < 1e-6;
    }

    void details()
    {
        const Band *detail = m_t.band(BandKind::Detail);
        const Band *header = m_t.band(BandKind::Header);
        if (!detail) {
            if (header)
                place(*header, {}, true);
            return;
        }
        const int rows = m_in.detail ? m_in.detail->rowCount() : 0;
        int perPage = 0;
        if (!detail->rowsPerPage.trimmed().isEmpty()) {
            bool number = false;
            // The rows per page may be a number or a variable such as SumRow. A negative value, or
            // one that can't be read as a number, becomes 0, which means that only the height
            // limits the page.
            perPage = std::max(0, m_eval.value(detail->rowsPerPage.trimmed(), {}, &number).toInt());
            if (perPage > Limits::kMaxRowsPerPage)
                throw Refused{u"每页行数（%1）超过%2行，模板不能使用。"_s.arg(perPage).arg(Limits::kMaxRowsPerPage)};
        }
        const int columns = std::max(1, m_t.page.columns);
        const double usable = m_t.page.width - m_t.page.left - m_t.page.right;
        // A 210 mm page with margins of 10, 3 columns and a gap of 5 gives (190 − 10) / 3 = 60, so
        // the columns start at 10, 75 and 140.
        const double colWidth = (usable - (columns - 1) * m_t.page.columnGap) / columns;
        int onPage = 0;   // rows on the current page
        int column = 0;
        auto startBlock = [&] {
            if (header)
                place(*header, {}, true);
        };
        // The header and the first row go together: when the row would not fit below the
        // header on this page, both start the next one.
        if (header && rows > 0 && !m_fresh && m_y + header->height + detail->height > m_bottom + 1e-6)
            newPage();
        startBlock();
        // Places one row in the next free column. A break is considered only in the first column,
        // so rows side by side share a page, and onPage counts finished lines across, not single
        // cells. If the detail header ends at 49 and m_bottom is 126, twelve rows of 6 end at 121;
        // the thirteenth would reach 127 and starts a new page, unless the row count breaks it
        // sooner.
        auto put = [&](int row, int line) {
            const bool full = perPage > 0 && onPage >= perPage;
            // On a fresh page the row is placed even when it is too tall; breaking for height
            // would give another page just like it, without end.
            if (column == 0 && (full || (m_y + detail->height > m_bottom + 1e-6 && !m_fresh))) {
                newPage();
                onPage = 0;
                startBlock();
            }
            Context c;
            c.detailRow = row;
            c.line = line;
            c.page = int(m_doc.pages.size());
            emitBand(*detail, m_t.page.left + column * (colWidth + m_t.page.columnGap), m_y, c,
                 int(m_doc.pages.size()) - 1, row == -2);
            m_fresh = false;
            if (++column >= columns) {
                column = 0;
                m_y += detail->height;
                ++onPage;
            }
        };
        for (int r = 0; r < rows; ++r)
            put(r, r + 1);
        // With 8 rows to a page and 10 rows of data, the second page gets 2 rows and 6 blank ones.
        // With no data the page is ruled with blanks from the start. Padding stops where the
        // height runs out, so it doesn't open another page.
        if (detail->pad && perPage > 0) {
            // Blank rows up to the page's count: the ruled lines of a paper bill.
            if (column != 0) {
                column = 0;
                m_y += detail->height;
                ++onPage;
            }
            while (onPage < perPage && m_y + detail->height <= m_bottom + 1e-6)
                put(-2, 0);
        } else if (column != 0) {
            // Moves past a last line that is only partly filled, so the summary doesn't print over
            // it.
            m_y += detail->height;
        }
    }

    // Copies a band's objects to a page, shifted by x and y. For a blank row the texts are empty
    // and barcodes are left out without evaluating anything, while frames, lines and boxes remain.
    void emitBand(const Band &b, double x, double y, const Context &c, int pageIndex, bool blank)
    {
        Page &page = m_doc.pages[pageIndex];
        for (const ReportObject &o : b.objects) {
            const QRectF r = o.rect.translated(x, y);
            switch (o.type) {
            case ObjectType::Text: {
                TextItem t;
                t.rect = r;
                t.text = blank ? QString() : m_eval.text(o.text, o.format, c);
                const bool later = !blank && !m_countingDone && o.text.contains(u"TotalPages"_s, Qt::CaseInsensitive);
                if (later) {
                    m_pending.append({pageIndex, int(page.texts.size()), &o, c});
                    page.texts.append(t);
                    break;
                }
                t.family = o.fontFamily;
                t.size = o.fontSize;
                t.bold = o.bold;
                t.italic = o.italic;
                t.align = o.align;
                t.wrap = o.wrap;
                t.color = o.color;
                t.frame = o.frame;
                t.frameWidth = o.lineWidth;
                if (!t.text.isEmpty() || t.frame)
                    page.texts.append(t);
                break;
            }
            case ObjectType::Line:
                page.lines.append({QLineF(r.topLeft(), r.bottomRight()), o.lineWidth, o.color});
                break;
            case ObjectType::Rect:
                page.rects.append({r, o.lineWidth, o.color});
                break;
            case ObjectType::Barcode: {
                const QString data = blank ? QString() : m_eval.text(o.text, QString(), c).trimmed();
                if (!data.isEmpty())
                    page.barcodes.append({r, data, ResolveSymbology(o.symbology, data), o.showText});
                break;
            }
            case ObjectType::Image: {
                // The picture's bytes are the key, so an image repeated on many rows is decoded
                // once.
                if (!m_images.contains(o.image))
                    m_images.insert(o.image, QImage::fromData(o.image));
                page.images.append({r, m_images.value(o.image)});
                break;
            }
            }
        }
    }

    const Template &m_t;
    const Inputs &m_in;
    Evaluator m_eval;
    Document m_doc;
    double m_y = 0, m_bottom = 0;
    bool m_fresh = true;
    bool m_countingDone = false;   // nothing but the page header (and a detail header) on this page yet
    // Texts that name TotalPages, filled in once the pages are counted.
    struct Pending
    {
        int page, item;
        const ReportObject *object;
        Context context;
    };
    QList<Pending> m_pending;
    QHash<QByteArray, QImage> m_images;
};

} // namespace

Document Layout(const Template &t, const Inputs &in) { return Layouter(t, in).run(); }

// Adds a page with a caption and the picture beneath it, as large as it fits. On a page of 241 ×
// 140 the area is 221 × 110; a picture of 1600 × 900 gets the scale 0.1222 from the height and
// measures about 196 × 110. A null picture, or a page too small for the margins, adds nothing.
void AppendPicturePage(Document &doc, const QImage &picture, const QString &caption)
{
    if (picture.isNull())
        return;
    constexpr double margin = 10, captionHeight = 10;
    const QRectF area(margin, margin + captionHeight, doc.width - 2 * margin, doc.height - 2 * margin - captionHeight);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // The picture's own proportions, as it was drawn: a device pixel ratio does not change them.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    const double scale = std::min(area.width() / size.width(), area.height() / size.height());
    Page page;
    TextItem title;
    title.rect = QRectF(margin, margin, area.width(), captionHeight);
    title.text = caption;
    title.family = QStringLiteral("Noto Sans CJK SC");
    title.size = 14;
    title.bold = true;
    title.align = Qt::AlignHCenter | Qt::AlignVCenter;
    title.color = Qt::black;
    page.texts.append(title);
    page.images.append({QRectF(area.topLeft(), size * scale), picture});
    doc.pages.append(page);
}

} // namespace Report

#include "ReportEngine.moc"
