#pragma once

#include <QObject>
#include <functional>

class Exception;

// A screen's own handling of the application's errors, while the screen lives. Screens that
// need one hold a TTratadorExcecaoTela; the handlers stack: the newest sees an error first and
// passes what it does not handle to `seguinte` (the next newest, or at the bottom the
// application's handler found when the first was installed, or the default presentation).
// They can go in any order; when the last goes, the application's handler from before comes
// back, unless something else replaced it meanwhile.
class TTratadorExcecaoTela
{
public:
    using Seguinte = std::function<void(QObject *sender, const Exception &e)>;
    using Funcao =
        std::function<void(QObject *sender, const Exception &e, const Seguinte &seguinte)>;

    explicit TTratadorExcecaoTela(Funcao funcao);
    ~TTratadorExcecaoTela();
    TTratadorExcecaoTela(const TTratadorExcecaoTela &) = delete;
    TTratadorExcecaoTela &operator=(const TTratadorExcecaoTela &) = delete;

private:
    Funcao funcao_;
    friend struct TDespachoTratadoresTela;
};
