#pragma once
// The board's live status as it arrives in status records, and what each
// record shows on the status labels of the maintenance window. Nothing here
// touches a widget: a renderer returns the texts and colours to put on the
// labels, and the window applies them.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <QByteArrayView>
#include <QString>

namespace maintenance {

// Colours as the board tool stores them: 24-bit, red in the low byte.
namespace StatusColor {
inline constexpr quint32 Alarm = 0x45FF;          // orange-red: alarm or abnormal value
inline constexpr quint32 Normal = 0x800000;       // dark blue: normal value, every label after a reset
inline constexpr quint32 PlantOk = 0xEE00;        // green: a plant in a normal state
inline constexpr quint32 PlantSpont = 0xD7FF;     // gold: a plant state reported spontaneously
inline constexpr quint32 PlantText = 0xFF0000;    // blue: plant state text
inline constexpr quint32 White = 0xFFFFFF;        // text of an abnormal plant state
inline constexpr quint32 IndicatorAlarm = 0xFF;   // red: LAN, registration, jammer alarm
inline constexpr quint32 IndicatorOk = 0xFF00;    // green: LAN, registration, jammer normal
inline constexpr quint32 IndicatorReset = 0xD3D3D3;
inline constexpr quint32 PlantReset = 0xC1CDC1;
// Not a colour but the system's menu-text colour code (high bit set): the
// window resolves it to its palette's text colour when it paints.
inline constexpr quint32 MenuText = 0x80000007;
constexpr bool IsSystemColor(quint32 v) { return (v & 0x80000000u) != 0; }
}  // namespace StatusColor

// The status labels of the maintenance window the renderers write.
enum class StatusLabel : uint8_t {
    lblINP,          // 0..7 inputs
    lblDia,          // 0 mains filter, 1 battery, 2 tamper, 3 clock, 4 mains
    lblPesi,         // 0..3 analog levels
    lblSoglia,       // 0..3 threshold states
    lblOUT,          // 0..7 outputs
    lblIMP,          // 0..3 plant states
    lablCONTROL,     // 0..3 total-control states
    labelLink,
    labelRegistrato,
    labelJammer,
    lablEVENTI,      // the spontaneous-plant warning
    lablTargetTime,  // the board's clock
};

// What to change on one label; an empty field stays as it is.
struct LabelPaint {
    StatusLabel label = StatusLabel::lblINP;
    int index = 0;
    std::optional<QString> text;
    std::optional<quint32> fore;
    std::optional<quint32> back;

    bool operator==(const LabelPaint &) const = default;
};

// What a renderer (or a walk over a frame) asks the window to do, in order.
struct StatusPaint {
    std::vector<LabelPaint> labels;
    // A plant state came in spontaneously: lablEVENTI blinks (TimerEventi).
    bool startTimerEventi = false;
    // The plant states of the last SYst record, bit 7 removed (StatoImpianti).
    std::optional<std::array<uint8_t, 4>> StatoImpianti;

    // The last paint of one label, or nothing when the label is untouched.
    const LabelPaint *last(StatusLabel l, int index) const;
};

// Status codes and the number of data bytes of their records.
struct StatusCodeInfo {
    const char *code;
    int dataBytes;
};
// The codes the walk renders, in the order it compares them.
inline constexpr std::array<StatusCodeInfo, 11> kRenderedCodes{{
    {"SNst", 1}, {"TPst", 1}, {"BTst", 1}, {"ACst", 1}, {"INst", 8}, {"SYst", 4},
    {"ANlv", 4}, {"ANst", 4}, {"OTst", 8}, {"TOTc", 4}, {"ALst", 4},
}};
inline constexpr int kRecordHeader = 8;    // code, first element, count, data length
inline constexpr int kFirstRecord = 7;     // after the frame header
inline constexpr int kSingleRecordData = 15;  // first data byte of a one-record reply

// Renderers: `rx` holds the received frame's valid bytes (RxBuf up to RxLen),
// `n` the index of the record's first data byte. A record whose data would
// run past the end of `rx` is refused: nothing is painted and false returned.
bool ShowINst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowBTst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowACst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowSNst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowTPst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowSYst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowANlv(QByteArrayView rx, int n, StatusPaint &out);
bool ShowANst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowOTst(QByteArrayView rx, int n, StatusPaint &out);
bool ShowTOTc(QByteArrayView rx, int n, StatusPaint &out);
bool ShowALst(QByteArrayView rx, int n, StatusPaint &out);

// Walks the records of a received frame from byte 7 and renders each known
// one; TIME, VERS, any other code, or a record cut short by the end of the
// frame ends the walk.
StatusPaint ShowStatus(QByteArrayView rx);

// The labels a read resets before it starts: group 1..6, or 255 for all
// (the clock label only with 6). Any other group changes nothing.
StatusPaint ResetStatusLabels(int group);

}  // namespace maintenance
