#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// An event slot: one handler at a time, as in the original. Code tests whether one is assigned
// (`if (query->AfterScroll)`), calls it, keeps it to call it from its own handler, replaces it
// or clears it (`= nullptr`).
//
// A handler that calls an object is given with that object, its receiver:
//     query->AfterPost = {this, &TFormFunc::QueryFuncAfterPost};
//     button->OnClick = {this, [this](QObject *s) { ... }};
// and lives no longer than it: once the receiver's own part is being taken apart (its
// destructor has run, whatever of its bases is still there) or it is gone, the slot reads as
// empty and calling it does nothing. So the datasets, sources and controls a screen or data
// module owns never reach it while they are destroyed after it, and no destructor has to take
// its handlers off by hand. A handler given alone (a lambda that calls no object, another slot's
// copy) is kept until replaced, as before.
template <class Signature> class TEvent;

template <class R, class... Args> class TEvent<R(Args...)>
{
public:
    using Handler = std::function<R(Args...)>;

    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // A handler without a receiver.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_r_v<R, F &, Args...>>>
    TEvent(F handler) : handler_(std::move(handler))
    {
    }

    // A handler bound to its receiver's lifetime.
    template <class Receiver, class F,
              class = std::enable_if_t<std::is_base_of_v<QObject, Receiver> &&
                                       std::is_invocable_r_v<R, F &, Args...>>>
    TEvent(Receiver *receiver, F handler)
        : handler_(std::move(handler))
        , receiver_(receiver)
        , receiverClass_(receiver ? receiver->metaObject() : &Receiver::staticMetaObject)
    {
    }

    // A member function of the receiver, bound to its lifetime.
    template <class Receiver, class Base, class Result, class... Params,
              class = std::enable_if_t<std::is_base_of_v<QObject, Receiver> &&
                                       std::is_base_of_v<Base, Receiver>>>
    TEvent(Receiver *receiver, Result (Base::*method)(Params...))
        : TEvent(receiver, [receiver, method](Args... args) -> R {
            return (receiver->*method)(std::forward<Args>(args)...);
        })
    {
    }

    TEvent &operator=(std::nullptr_t)
    {
        *this = TEvent();
        return *this;
    }

    // Whether a handler is assigned and its receiver (if any) is still alive.
    explicit operator bool() const { return static_cast<bool>(handler_) && ReceiverAlive(); }
    friend bool operator==(const TEvent &e, std::nullptr_t) { return !e; }

    // Calls the handler; does nothing (a default result) when none is assigned or its receiver
    // is gone.
    R operator()(Args... args) const
    {
        if (!*this) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return handler_(std::forward<Args>(args)...);
    }

    // The receiver the handler was bound to (nullptr for one given alone, or once it is gone).
    QObject *Receiver() const { return ReceiverAlive() ? receiver_.data() : nullptr; }

private:
    bool ReceiverAlive() const
    {
        if (!receiverClass_)
            return true;
        // A QWidget destroys its children before QPointer lets go of it, and by then the
        // receiver's own class is already gone: its dynamic class tells.
        return receiver_ && receiver_->metaObject()->inherits(receiverClass_);
    }

    Handler handler_;
    QPointer<QObject> receiver_;
    const QMetaObject *receiverClass_ = nullptr;
};
