#pragma once
// The board's GSM modem as the line reaches it in transparent mode (after a
// handshake with the letter '#'): command lines ended by CR, echo on,
// numeric result codes ("0" CR success, "4" CR error), the SMS prompt and
// its confirmation, and a network survey that reports its cells over a few
// seconds. Its own parsing, from the modem's side of the exchange.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace simboard {

// --modem NAME[=N]
struct ModemOptions {
    bool transparent = false;  // transparent: the modem is already reached (a survey left it so)
    int refuseSurvey = 0;      // refuse-survey=N: the first N survey commands get "4" CR
    bool smsRefused = false;   // sms-refused: "AT+CMGS=" gets "4" CR and no prompt
    bool surveyNoEnd = false;  // survey-no-end: the report never says it ended

    bool add(const QString &option, QString &error);
    static QStringList names();
};

class Modem {
public:
    explicit Modem(ModemOptions o = {}) : opt_(o), transparent_(o.transparent) {}

    bool transparent() const { return transparent_; }
    void setTransparent() { transparent_ = true; }

    // Bytes from the line at time now: takes them up to (not including) the
    // first SYN, which starts a frame for the board; returns how many it took.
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
    bool transparent_ = false;
    bool smsText_ = false;   // after the prompt: text up to Ctrl-Z
    int surveysRefused_ = 0;
    QByteArray line_;
    QList<Out> out_;
    QList<QByteArray> commands_;
    QList<QByteArray> sms_;
};

}  // namespace simboard
