// The one holder of the program's dialogs and tool windows. Each window is
// created on first use (Get with the function that makes it), kept for the
// rest of the run so it keeps its control states from one showing to the
// next, and destroyed when the holder ends, last-created first. A dialog
// never creates another: a dialog that needs one asks its host, and the
// host's callback asks this holder.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace tcr {

class TWindowHolder {
public:
    TWindowHolder() = default;
    TWindowHolder(const TWindowHolder&) = delete;
    TWindowHolder& operator=(const TWindowHolder&) = delete;
    ~TWindowHolder() { Clear(); }

    // The window of class W, made by make() (which returns a
    // std::unique_ptr<W>) on first use.
    template <class W, class Make> W& Get(Make&& make)
    {
        if (W* w = Find<W>())
            return *w;
        std::unique_ptr<W> made = std::forward<Make>(make)();
        W* w = made.get();
        windows_.push_back({std::type_index(typeid(W)), QPointer<QWidget>(made.release())});
        return *w;
    }

    // The window of class W when it was made (and still exists), else null.
    template <class W> W* Find() const
    {
        for (const Entry& e : windows_)
            if (e.type == std::type_index(typeid(W)) && e.window)
                return static_cast<W*>(e.window.data());
        return nullptr;
    }

    // Destroys every window, last-created first.
    void Clear()
    {
        while (!windows_.empty()) {
            QPointer<QWidget> w = windows_.back().window;
            windows_.pop_back();
            delete w.data(); // a window Qt deleted already is null here
        }
    }

private:
    struct Entry {
        std::type_index type;
        QPointer<QWidget> window;
    };
    std::vector<Entry> windows_;
};

} // namespace tcr
