#pragma once

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;
class TToolButton;

// The goods-receipt printouts: the stored project "NotaFiscal.RAV" (header, partner, items,
// instalments and other documents of an entry) and the draft's selection.

inline const QString ProjetoNotaEntrada = QStringLiteral("NotaFiscal.RAV");

// Registers "NotaFiscal.RAV" with the print module. Its datasets: "RvQNF" (the entry's
// header), "RvQNFI" (items), "RvQNFPG" (instalments: the titles' cprpg… columns of TFormNF or
// the nfpg… rows of TFormNFPedCompra), "RvQNFOD" (other documents).
void RegistrarProjetoNotaEntrada();

// The project's parameters of an entry, by name in print order: "Data" (the company's city and
// the server's date), "Daravovo1"…"Daravovo4" and the same lines as "Morvane1"…"Morvane4" (the
// company; the project prints the "Morvane" ones when given), "EntRazao"…"EntFax" (the partner:
// a client's delivery address, the registered one of any other party), "TipoFrete" ("CIF" for
// "C", else "FOB"), "Operacao" and "DesFunLancou" (who entered the entry).
struct TParametrosNotaEntrada
{
    QStringList Nomes;
    QStringList Valores;
    QString Valor(const QString &nome) const;
};
TParametrosNotaEntrada ParametrosNotaEntrada(int empresa, int parceiro, const QString &tipoFrete,
                                             int operacao, int usuarioLancou);

// The draft's selection of an entry (entry operations, not excluded): its company, partner,
// series and number are the bound parameters :0 to :3 (ParametrosImpressaoMatricial).
QString SQLImpressaoMatricialEntrada();
Variant ParametrosImpressaoMatricial(int empresa, int parceiro, const QString &serie, int numero);

// "&Imprimir" of the entry screens (TFormNF and TFormNFPedCompra). The printer kind is asked
// (`tipo`, kept by the screen: "MATRICIAL" or "JATO"); "MATRICIAL" runs `rascunho`, any other
// kind (or none yet) `relatorio`. `botao` is disabled while it prints and enabled again on every
// way out; a failure is shown, a silent abort says nothing.
void ImprimeEntrada(QWidget *tela, QString &tipo, TToolButton *botao,
                    const std::function<void()> &relatorio, const std::function<void()> &rascunho);
// The page report "NotaFiscal.RAV" of the entry on `nf` (its company, partner, freight type,
// operation and who entered it) through the screen's report connections "RvQNF", "RvQNFI",
// "RvQNFPG" and "RvQNFOD"; "Nestas condições não há o que ser impresso." without an entry.
void ImprimeRelatorioEntrada(TDataSet &nf, const QHash<QString, TDataSet *> &conexoes);
// The dot-matrix draft of the entry on `nf`: the port asked with the user's login (a cancelled
// choice prints nothing); "Não existe nada a ser impresso." when `selecao` (bound as
// ParametrosImpressaoMatricial) finds no entry; else the entry's key (number, series, partner,
// company) and the port go to ImprimeRascunhoNF with the goods receipt's flags: the count shown,
// no authorization copies.
void ImprimeRascunhoEntrada(TDataSet &nf, const QString &selecao);
