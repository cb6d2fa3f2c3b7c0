#pragma once

#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QString>

class TDatabase;

// The expedition of a loading: an invoiced (FT) and mapped (MP) loading of the company, never
// cancelled, moves to AT ("awaiting transit"), its current history row closed and an AT row
// added. GUI-free; the screen is TFormExped.

// A loading that may no longer be expedited (another station expedited it): shown as a warning,
// nothing was written.
class TRecusaExpedicao : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("TRecusaExpedicao"); }
};

// What the screen shows of a loading: when it entered MT, and the count, value, gross weight and
// volume of its invoices.
struct TResumoExpedicao
{
    QDateTime DataHora;
    int Qtde = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;
};

namespace TServicoExpedicao {

inline const QString TextoJaExpedido = QStringLiteral("Este carregamento já foi Expedido.");
inline const QString TextoExpedido = QStringLiteral("Carregamento aguardando trânsito.");

// The record search of the expeditable loadings of `empresa` (:0 is the code's text, as the
// search binds it), newest first.
QString SqlBuscaExpedicao(int empresa);
// True when the loading is of `empresa`, not cancelled, invoiced and mapped, and not expedited.
bool Expedivel(int empresa, int carregamento);
TResumoExpedicao Resumo(int empresa, int carregamento);
// One transaction: the loading row locked first, then, under the lock, a loading already
// expedited is refused (TRecusaExpedicao with TextoJaExpedido, nothing written); otherwise the
// history row of its current status gets its end, the AT row ("Carregamento Expedido.", the
// user) is added and the loading takes AT. Any failure rolls the whole back and reaches the
// caller. `banco` is the workstation's connection (dbvux() when null).
void Expedir(int empresa, int carregamento, int usuario, TDatabase *banco = nullptr);

} // namespace TServicoExpedicao
