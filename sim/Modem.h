#pragma once
// The board's GSM modem as the line reaches it in transparent mode (after a
// handshake with the letter '#'): command lines ended by CR, echo on,
// numeric result codes ("0" CR success, "4" CR error), the SMS prompt and
// its confirmation, and a network survey that reports its cells over a few
// seconds. Its own parsing, from the modem's side of the exchange.
//
// While transparent the board passes every character of the line to the
// modem, frames included: the board answers none. Transparent mode ends
// with a BOOT (the restart, or the board's reset) or 10 minutes after it
// began; a survey's end counts them again ("LA PERIFERICA RESTA
// <TRASPARENTE> PER 10 MINUTI").
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace simboard {

// --modem NAME[=N]
struct ModemOptions {
    bool transparent = false;  // transparent: the modem is already reached (a survey left it so)
    bool answersFrames = false;// answers-frames: the board still answers frames in transparent mode
    int refuseSurvey = 0;      // refuse-survey=N: the first N survey commands get "4" CR
    bool smsRefused = false;   // sms-refused: "AT+CMGS=" gets "4" CR and no prompt
    bool surveyNoEnd = false;  // survey-no-end: the report never says it ended

    bool add(const QString &option, QString &error);
    static QStringList names();
};

class Modem {
public:
    static constexpr qint64 kTransparentUs = 10LL * 60 * 1'000'000;

    explicit Modem(ModemOptions o = {}) : opt_(o), transparentUntilUs_(o.transparent ? kTransparentUs : -1) {}

    // The board passes the line to the modem at time now.
    bool transparent(qint64 nowUs) const { return nowUs < transparentUntilUs_; }
    // From now, for 10 minutes.
    void setTransparent(qint64 nowUs) { transparentUntilUs_ = nowUs + kTransparentUs; }
    // A BOOT: the board speaks frames again.
    void endTransparent() { transparentUntilUs_ = -1; }
    // The board still answers frames while transparent (answers-frames).
    bool answersFrames() const { return opt_.answersFrames; }

    // Bytes from the line at time now: with answers-frames it takes them up
    // to (not including) the first SYN, which starts a frame for the board,
    // otherwise every one; returns how many it took.
    int receive(const QByteArray &bytes, qint64 nowUs);
    // What the modem has to send by now.
    QByteArray takeDue(qint64 nowUs);
    qint64 nextWakeUs() const;

    // The command lines received (without their CR) and the SMS sent.
    const QList<QByteArray> &commands() const { return commands_; }
    const QList<QByteArray> &smsSent() const { return sms_; }

    // The report lines of the survey (each ending with CR LF).
    static QList<QByteArray> surveyLines();

private:
    void command(const QByteArray &line, qint64 nowUs);
    void say(const QByteArray &bytes, qint64 atUs);

    struct Out {
        qint64 atUs;
        QByteArray bytes;
    };

    ModemOptions opt_;
    qint64 transparentUntilUs_ = -1;
    bool smsText_ = false;   // after the prompt: text up to Ctrl-Z
    int surveysRefused_ = 0;
    QByteArray line_;
    QList<Out> out_;
    QList<QByteArray> commands_;
    QList<QByteArray> sms_;
};

}  // namespace simboard
