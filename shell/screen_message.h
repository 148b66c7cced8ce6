// A short text shown over the game picture for a while: the confirmation of a state save or
// load, the chosen slot, rewind and fast-forward. While a game runs the log is hidden, and the
// full-screen view has no status bar either, so the picture is the one place the player looks.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <utility>

class QPainter;
class QRect;

class ScreenMessage {
public:
    using Clock = std::chrono::steady_clock;
    // Where the time comes from: the steady clock, or a test's own.
    using TimeSource = std::function<Clock::time_point()>;
    // How long a text stays after it was last shown.
    static constexpr Clock::duration kLifetime = std::chrono::seconds(2);

    ScreenMessage() : now_(&Clock::now) {}
    void SetTimeSource(TimeSource now) { now_ = std::move(now); }

    // Shows `text` from now for kLifetime; showing the same text again keeps it up longer.
    void Show(const QString& text);
    void Clear() { text_.clear(); }
    // The text while it is up, else an empty one.
    QString Text() const;

private:
    TimeSource now_;
    QString text_;
    Clock::time_point until_{};
};

// Draws `text` on a dark band across the foot of `picture`, in letters sized to the picture
// (the normal view's 240 lines and the double view's 480 alike).
void DrawScreenMessage(QPainter& painter, const QRect& picture, const QString& text);
