/*
 * Plays a modem's command line towards the tool, on times given by the caller. receive echoes its
 * input and gathers it into line_, which becomes either a command or the text of a message,
 * depending on smsText_. command starts the message state and receive ends it. Echo and answers
 * alike pass through say into out_, a queue ordered by due time, from which takeDue hands over
 * what is due and nextWakeUs tells when to come back.
 */
#include "Modem.h"

#include <algorithm>

namespace simboard {

namespace {

constexpr uint8_t kSyn = 0x16;
constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;
constexpr int kLineMax = 560;          // longer input is thrown away, as the modem's buffer would
constexpr qint64 kAnswerUs = 20'000;   // a plain command's answer
constexpr qint64 kSmsUs = 800'000;     // the network confirms the message
constexpr qint64 kSurveyStartUs = 300'000;
constexpr qint64 kFirstCellUs = 1'500'000;
constexpr qint64 kCellGapUs = 1'000'000;  // a survey takes its time: the tool sees it grow

// Numeric result codes, 0 for OK and 4 for ERROR, each closed by a carriage return alone.
const QByteArray kOk = QByteArrayLiteral("0\r");
const QByteArray kError = QByteArrayLiteral("4\r");

// Digits with an optional plus in first place. An empty number fails, and so does one in quotes.
bool isNumber(const QByteArray &n)
{
    if (n.isEmpty())
        return false;
    for (int i = 0; i < n.size(); ++i)
        if (!(n[i] >= '0' && n[i] <= '9') && !(i == 0 && n[i] == '+'))
            return false;
    return true;
}

}  // namespace

// Takes one option as name or name=value and can be called once per option, as the settings add
// up. error is written only when the result is false.
bool ModemOptions::add(const QString &option, QString &error)
{
    const int eq = int(option.indexOf(QLatin1Char('=')));
    const QString name = eq < 0 ? option : option.left(eq);
    const QString arg = eq < 0 ? QString() : option.mid(eq + 1);
    if (name == QLatin1String("transparent") && arg.isEmpty()) {
        transparent = true;
    } else if (name == QLatin1String("answers-frames") && arg.isEmpty()) {
        answersFrames = true;
    } else if (name == QLatin1String("refuse-survey")) {
        bool ok = true;
        // Without a value one survey is refused; "refuse-survey=3" refuses three, and 0 refuses
        // none.
        refuseSurvey = arg.isEmpty() ? 1 : arg.toInt(&ok);
        if (!ok || refuseSurvey < 0) {
            error = QStringLiteral("--modem refuse-survey wants a count");
            return false;
        }
    } else if (name == QLatin1String("sms-refused") && arg.isEmpty()) {
        smsRefused = true;
    } else if (name == QLatin1String("survey-no-end") && arg.isEmpty()) {
        surveyNoEnd = true;
    } else {
        error = QStringLiteral("unknown modem option \"%1\" (%2)").arg(option, names().join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

// Shown in the error for an unknown option. A new option has to be added here as well as in add.
QStringList ModemOptions::names()
{
    return {QStringLiteral("transparent"), QStringLiteral("answers-frames"), QStringLiteral("refuse-survey[=N]"),
            QStringLiteral("sms-refused"), QStringLiteral("survey-no-end")};
}

// Each entry carries its own line end, because command queues the entries unchanged, one a second.
QList<QByteArray> Modem::surveyLines()
{
    // Six cells: four operators, a cell whose channel list is empty at its
    // line end, and one heard too weakly to decode (a short line).
    return {
        "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 mcc: 222 mnc: 01 lac: 4E21 cellId: 1A2B "
        "cellStatus: CELL_SUITABLE numArfcn: 2 arfcn: 62 70 numChannels: 3 array: 62 70 81\r\n",
        "arfcn: 600 bsic: 12 rxLev: -84 ber: 0.00 mcc: 222 mnc: 10 lac: 5A10 cellId: 20C3 "
        "cellStatus: CELL_LOW_PRIORITY numArfcn: 1 arfcn: 600 numChannels: 1 array: 600\r\n",
        "arfcn: 1000 bsic: 7 rxLev: -101 ber: 0.00 mcc: 222 mnc: 88 lac: 1F02 cellId: 0B11 "
        "cellStatus: CELL_LOW_LEVEL numArfcn: 0\r\n",
        "arfcn: 20 bsic: 30 rxLev: -112 ber: 0.00 mcc: 222 mnc: 1 lac: 3301 cellId: 7D01 "
        "cellStatus: CELL_FORBIDDEN numArfcn: 1 arfcn: 20 numChannels: 1 array: 20\r\n",
        "arfcn: 1000 rxLev: -99\r\n",
        "arfcn: 700 bsic: 5 rxLev: -90 ber: 0.00 mcc: 222 mnc: 01 lac: 4E22 cellId: 1A2C "
        "cellStatus: CELL_SUITABLE numArfcn: 1 arfcn: 700 numChannels: 2 array: 700 703\r\n",
    };
}

// Returns how many bytes were taken. With answersFrames that stops at the first 0x16: for "AT", a
// carriage return and then 0x16 the result is 3, and the rest is neither echoed nor read.
int Modem::receive(const QByteArray &bytes, qint64 nowUs)
{
    int n = int(bytes.size());
    if (opt_.answersFrames) {
        n = 0;
        while (n < bytes.size() && uint8_t(bytes[n]) != kSyn)
            ++n;
    }
    const QByteArray in = bytes.left(n);
    say(in, nowUs);  // echo
    for (const char ch : in) {
        // Message text is checked first and skips the command handling below, so a carriage return
        // inside a message is kept as text. Text past 560 characters is dropped and the beginning
        // kept.
        if (smsText_) {
            if (ch == kCtrlZ) {
                smsText_ = false;
                sms_.append(line_);
                line_.clear();
                say(QByteArrayLiteral("\r\n+CMGS: 17\r\n\r\n") + kOk, nowUs + kSmsUs);
            } else if (ch == kEsc) {
                smsText_ = false;
                line_.clear();
                say(kOk, nowUs + kAnswerUs);
            } else if (ch == '\n' && line_.isEmpty()) {
                // the line feed after the command's CR is not the message's
            } else if (line_.size() < kLineMax) {
                line_.append(ch);
            }
            continue;
        }
        if (ch == '\r') {
            // The carriage return ends a command and line feeds are ignored, so CR LF gives one
            // command, not two. trimmed returns a separate value, which lets command clear line_
            // while still using its argument.
            command(line_.trimmed(), nowUs);
            if (!smsText_)
                line_.clear();
        } else if (ch != '\n') {
            // Unlike message text, a command that reaches 561 characters is thrown away whole, and
            // the bytes after it start a new line.
            line_.append(ch);
            if (line_.size() > kLineMax)
                line_.clear();
        }
    }
    return n;
}

// Every line that is not empty is recorded as typed, refused ones included. Matching is done on an
// upper-case copy. An AT command that is not known is answered with OK, and a line without AT with
// an error.
void Modem::command(const QByteArray &line, qint64 nowUs)
{
    if (line.isEmpty())
        return;
    commands_.append(line);
    const QByteArray up = line.toUpper();
    const qint64 t = nowUs + kAnswerUs;
    if (!up.startsWith("AT")) {
        say(kError, t);
    } else if (up == "AT#CSURV") {
        // The first refuseSurvey attempts fail and later ones run: with 2, the third survey is the
        // first to start.
        if (surveysRefused_ < opt_.refuseSurvey) {
            ++surveysRefused_;
            say(kError, t);
            return;
        }
        say(QByteArrayLiteral("Network survey started ...\r\n"), nowUs + kSurveyStartUs);
        const QList<QByteArray> cells = surveyLines();
        // Counted from the command, the six cells come at 1.5 to 6.5 seconds, and at then stands
        // at 7.5 seconds for the closing lines. With surveyNoEnd the cells still come, but no end,
        // no result code and no transparent time.
        qint64 at = nowUs + kFirstCellUs;
        for (const QByteArray &c : cells) {
            say(c, at);
            at += kCellGapUs;
        }
        if (!opt_.surveyNoEnd) {
            say(QByteArrayLiteral("\r\nNetwork survey ended\r\n") + kOk, at);
            // The board stays transparent for 10 minutes after the survey.
            transparentUntilUs_ = std::max(transparentUntilUs_, at + kTransparentUs);
        }
    } else if (up == "AT+CSQ") {
        say(QByteArrayLiteral("+CSQ: 17,0\r\n") + kOk, t);
    } else if (up == "AT#MONI") {
        say(QByteArrayLiteral("#MONI: 22201 BSIC:21 RxQual:0 LAC:4E21 Id:1A2B ARFCN:62 PWR:-75dbm TA:1\r\n") + kOk, t);
    } else if (up.startsWith("AT+CMGS=")) {
        // "AT+CMGS=" is eight characters long, so mid(8) is the number.
        if (opt_.smsRefused || !isNumber(line.mid(8))) {
            say(kError, t);
            return;
        }
        // The state changes at once, not when the prompt falls due, so bytes that follow in the
        // same receive call already count as message text. line_ must be empty for that text to
        // start clean.
        smsText_ = true;
        line_.clear();
        say(QByteArrayLiteral("\r\n> "), t);
    } else {
        say(kOk, t);
    }
}

// The order kept here is what lets takeDue and nextWakeUs look only at the front. An echo during a
// survey goes in ahead of the cells still to come. Empty output is dropped, so it never causes a
// wake-up.
void Modem::say(const QByteArray &bytes, qint64 atUs)
{
    if (bytes.isEmpty())
        return;
    // Kept in time order; what is due at the same time keeps its order.
    auto it = std::upper_bound(out_.begin(), out_.end(), atUs, [](qint64 t, const Out &o) { return t < o.atUs; });
    out_.insert(it, Out{atUs, bytes});
}

// Joins everything due by now into one array, even when the parts had different times.
QByteArray Modem::takeDue(qint64 nowUs)
{
    QByteArray b;
    while (!out_.isEmpty() && out_.first().atUs <= nowUs)
        b.append(out_.takeFirst().bytes);
    return b;
}

// -1 means nothing is queued; a time already past means takeDue has output ready.
qint64 Modem::nextWakeUs() const
{
    return out_.isEmpty() ? -1 : out_.first().atUs;
}

}  // namespace simboard
