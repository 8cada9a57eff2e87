#pragma once
// One running copy per window title and user: the first copy listens on a
// local socket named after the title; a later start finds it there, asks it
// to bring its window to the front, and ends.

#include <QLocalServer>

#include <functional>
#include <memory>
#include <string>

namespace libraxis {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& title);
    ~SingleInstance();

    // True when no other copy runs: this one now answers for the title.
    // False when another copy runs; it has been asked to come to the front.
    bool claim();

    // Called (in the first copy, from its event loop) when a later copy asked
    // for the window.
    void onRaiseRequest(std::function<void()> raise) { raise_ = std::move(raise); }

    // The socket name for a title: printable, unique per user.
    static std::string socketName(const std::string& title);

private:
    std::string name_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
};

} // namespace libraxis
