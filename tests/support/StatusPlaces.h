#pragma once
// Where a status message of the board's own stands beside the first answer
// of a run, for the tables that hold every wait to it: ahead of the answer
// (whole, or a byte to a receive event as some USB adapters hand them over),
// begun before the click, ahead of the handshake reply of a run that links
// first, behind the answer, cut behind it, or cut behind it for good.
#include <functional>
#include <string>
#include <tuple>

#include <QByteArray>

#include <gtest/gtest.h>

namespace testsupport {

enum class StatusPlace { AheadWhole, AheadBytes, BegunBefore, AheadOfHandshake, Behind, CutBehind, RestNeverComes };

struct StatusPlaceCase {
    const char *name;
    StatusPlace place;
};

struct StatusFormCase {
    const char *name;
    bool longForm;
};

inline const StatusFormCase kStatusForms[] = {{"Short", false}, {"Long", true}};

// Plays one message beside the first answer. The message is made by
// `message` (the board's own, on the link it holds when called); the bytes go
// to the tool through `feed` (one receive event), and, when handed over a
// byte at a time, a tick through `tick` every 16 bytes.
class StatusPlacer {
public:
    StatusPlacer(const StatusPlace *place, std::function<QByteArray()> message,
                 std::function<void(const QByteArray &)> feed, std::function<void()> tick)
        : place_(place), message_(std::move(message)), feed_(std::move(feed)), tick_(std::move(tick))
    {
    }

    // Before the click: a message the board sent then, its head on the line
    // already when it was begun before.
    void beforeClick()
    {
        if (!place_)
            return;
        switch (*place_) {
        case StatusPlace::AheadWhole:
        case StatusPlace::AheadBytes:
        case StatusPlace::AheadOfHandshake: ahead_ = message_(); break;
        case StatusPlace::BegunBefore: {
            const QByteArray m = message_();
            const int cut = int(m.size()) / 3;
            feed_(m.left(cut));
            tick_();  // idle: the head is left for its rest
            ahead_ = m.mid(cut);
            break;
        }
        default: break;
        }
    }

    // What the board answered since the last tick, handed over with the
    // message as the place says.
    void handOver(QByteArray bytes)
    {
        if (!second_.isEmpty()) {
            bytes = second_ + bytes;
            second_.clear();
        } else if (!placed() && !bytes.isEmpty()) {
            placed_ = true;
            switch (*place_) {
            case StatusPlace::AheadWhole:
            case StatusPlace::BegunBefore:
            case StatusPlace::AheadOfHandshake: bytes = ahead_ + bytes; break;
            case StatusPlace::AheadBytes:
                bytes = ahead_ + bytes;
                for (int i = 0; i < bytes.size(); ++i) {
                    feed_(bytes.mid(i, 1));
                    if (i % 16 == 15)
                        tick_();
                }
                return;
            case StatusPlace::Behind: bytes += message_(); break;
            case StatusPlace::CutBehind:
            case StatusPlace::RestNeverComes: {
                const QByteArray m = message_();
                bytes += m.left(m.size() / 2);
                if (*place_ == StatusPlace::CutBehind)
                    second_ = m.mid(m.size() / 2);
                break;
            }
            }
        }
        feed_(bytes);
    }

    bool placed() const { return !place_ || placed_; }

private:
    const StatusPlace *place_;
    std::function<QByteArray()> message_;
    std::function<void(const QByteArray &)> feed_;
    std::function<void()> tick_;
    QByteArray ahead_;
    QByteArray second_;
    bool placed_ = false;
};

// The name of a row of a table of named cases: their names joined by '_'.
struct JoinedCaseNames {
    template <class... C>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<C...>> &p) const
    {
        std::string n;
        std::apply([&n](const C &...c) { ((n += (n.empty() ? "" : "_") + std::string(c.name)), ...); }, p.param);
        return n;
    }
};

}  // namespace testsupport
