/*
 * Takes an approved order to "FN", has FaturaPedidos bill it, then runs the printouts, with
 * printing reached through slots that other code fills at run time. Executa drives the sequence:
 * FinalizaPedidoPV commits the new status, the billing runs in its own transaction, and a failure
 * goes to RetornaPedidoAAPV, while a success goes to NotaDoPedidoPV and on to the printing steps.
 * The status changes lock the row, check it again and write the history before confirming, so a
 * repeated or late call leaves a moved order alone. The print slots live in one shared registry,
 * which must be filled before a printout is asked for.
 */
#include "sales/FaturamentoPVVarejo.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/rules/RegrasNegocio.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/FaturaPedidos.h"

#include <QDateTime>

namespace {

// The registry is built on the first call, so code that registers during start-up finds it ready
// whatever the initialisation order. Its slots start empty.
TImpressoesVendas &Impressoes()
{
    static TImpressoesVendas impressoes;
    return impressoes;
}

[[noreturn]] void Indisponivel(const char *nome)
{
    throw Exception(QStringLiteral("Função ainda não disponível: ") + QString::fromLatin1(nome));
}

// The status history row of an order, opened now unless one of that status is open.
void InsereHistorico(int empresa, int pedido, int usuario, const QString &status,
                     const QString &obs, int tipoCobranca, int plano)
{
    // The "not exists" test makes a repeated call harmless, but it also means that an open row of
    // the same status has to be closed first if a fresh one is wanted. The parameters are cast
    // because they stand in a select list, not in a values list. A charge type or plan of 0 or
    // less is stored as null.
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,"
                              "pvsobs,pvspvtccod,pvspvppcod) select cast(:0 as integer),cast(:1 "
                              "as integer),cast(:2 as integer),cast(:3 as varchar),now(),cast(:4 "
                              "as varchar),cast(:5 as integer),cast(:6 as integer) where not "
                              "exists (select 1 from pvs where pvspvempparcod = :0 and pvspvcod = "
                              ":1 and pvspvsta = :3 and pvsdhf is null)"),
               VarArrayOf({empresa, pedido, usuario, status, obs,
                           tipoCobranca > 0 ? Variant(tipoCobranca) : Variant::Null(),
                           plano > 0 ? Variant(plano) : Variant::Null()}));
}

// The order's status read under its row lock.
QString StatusTravado(int empresa, int pedido)
{
    // The row lock lasts until the transaction ends, so the caller must open its transaction
    // first; otherwise the status could change between this read and the update. The trim lets the
    // result be compared with two-letter literals.
    return RetornaValorSQL(QStringLiteral("select trim(pvsta) from pv where pvempparcod = :0 and "
                                          "pvcod = :1 for update"),
                           VarArrayOf({empresa, pedido}))
        .AsString();
}

} // namespace

void ImprimeNFBalcao(const std::vector<TChaveNotaPV> &notas, int empresa)
{
    // Calling an empty std::function would throw std::bad_function_call, which says nothing of the
    // cause; testing the slot first gives an error that names the printout. The other wrappers
    // below follow the same pattern.
    if (!Impressoes().ImprimeNFBalcao)
        Indisponivel("ImprimeNFBalcao");
    Impressoes().ImprimeNFBalcao(notas, empresa);
}

void ImprimeRascunhoNF(const std::vector<TChaveNotaPV> &notas, const QString &impressora,
                       bool mostraTotal, bool imprimeAutorizacao)
{
    if (!Impressoes().ImprimeRascunhoNF)
        Indisponivel("ImprimeRascunhoNF");
    Impressoes().ImprimeRascunhoNF(notas, impressora, mostraTotal, imprimeAutorizacao);
}

void ImprimeMapaSeparacaoLayout0(int empresa, int carregamento, const std::vector<int> &pedidos,
                                 const QString &impressora, bool mensagens)
{
    if (!Impressoes().ImprimeMapaSeparacaoLayout0)
        Indisponivel("ImprimeMapaSeparacaoLayout0");
    Impressoes().ImprimeMapaSeparacaoLayout0(empresa, carregamento, pedidos, impressora, mensagens);
}

void ImprimeBoletosCarregamento(int carregamento, const QString &impressora, bool mensagens,
                                const std::vector<TChaveNotaPV> &notas)
{
    if (!Impressoes().ImprimeBoletosCarregamento)
        Indisponivel("ImprimeBoletosCarregamento");
    Impressoes().ImprimeBoletosCarregamento(carregamento, impressora, mensagens, notas);
}

void ImprimeNotasFiscais(const TChaveNotaPV &nota, const QString &natureza, const QString &porta)
{
    if (!Impressoes().ImprimeNotasFiscais)
        Indisponivel("ImprimeNotasFiscais");
    Impressoes().ImprimeNotasFiscais(nota, natureza, porta);
}

void RegistrarImpressoesVendas(const TImpressoesVendas &impressoes)
{
    // Slots are merged one by one, so several libraries can each register their own printouts. A
    // later registration replaces an earlier one, and an empty slot in the argument does not clear
    // anything.
    TImpressoesVendas &r = Impressoes();
    if (impressoes.ImprimeNFBalcao)
        r.ImprimeNFBalcao = impressoes.ImprimeNFBalcao;
    if (impressoes.ImprimeRascunhoNF)
        r.ImprimeRascunhoNF = impressoes.ImprimeRascunhoNF;
    if (impressoes.ImprimeMapaSeparacaoLayout0)
        r.ImprimeMapaSeparacaoLayout0 = impressoes.ImprimeMapaSeparacaoLayout0;
    if (impressoes.ImprimeBoletosCarregamento)
        r.ImprimeBoletosCarregamento = impressoes.ImprimeBoletosCarregamento;
    if (impressoes.ImprimeNotasFiscais)
        r.ImprimeNotasFiscais = impressoes.ImprimeNotasFiscais;
}

void LimpaImpressoesVendas()
{
    Impressoes() = TImpressoesVendas();
}

QString TextoFaturamentoPV(int pedido, const TChaveNotaPV &nota)
{
    QString texto =
        QStringLiteral("Pedido ") + QString::number(pedido) + QStringLiteral(" faturado.");
    // Order 1234 with invoice 567 of series 1 gives "Pedido 1234 faturado." and, on the next line,
    // "Nota fiscal: 567 Série: 1". With Numero 0 the first sentence stands alone.
    if (nota.Existe())
        texto += QStringLiteral("\r\nNota fiscal: ") + QString::number(nota.Numero) +
                 QStringLiteral(" Série: ") + nota.Serie;
    return texto;
}

QString OrigemFaturamentoPVVarejo(const QString &especie)
{
    // Case and outer spaces are ignored, so " cf " gives "balcao_ecf". Any other kind, an empty
    // one included, gives "balcao_pvvarejo", so the result meets FaturaPedidos' demand for a key
    // that is not empty.
    return especie.trimmed().toUpper() == QLatin1String("CF") ? QStringLiteral("balcao_ecf")
                                                              : QStringLiteral("balcao_pvvarejo");
}

bool FinalizaPedidoPV(int empresa, int pedido, int usuario, int tipoCobranca, int plano)
{
    // The scope is given the address of this static, which stays the same from call to call; the
    // value 0 has no meaning.
    static const int dono = 0;
    TEscopoTransacao transacao(&dono);
    // Of two workstations finalising the same order, the second waits on the lock, then reads "FN"
    // and gets false. Nothing has been written at this point, so leaving without Confirmar loses
    // nothing.
    if (StatusTravado(empresa, pedido) != QLatin1String("AA"))
        return false;
    ExecutaSQL(QStringLiteral("update pv set pvvtatecar = pvvtate, pvsta = 'FN' where pvempparcod "
                              "= :0 and pvcod = :1"),
               VarArrayOf({empresa, pedido}));
    // The approved row closes; so does a finalised one left open by an earlier attempt whose
    // billing never ran.
    ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() where pvspvempparcod = :0 and "
                              "pvspvcod = :1 and pvspvsta in ('AA','FN') and pvsdhf is null"),
               VarArrayOf({empresa, pedido}));
    // This must follow the closing update: run earlier, it could be skipped because of an old open
    // "FN" row, or its new row would be closed at once.
    InsereHistorico(empresa, pedido, usuario, QStringLiteral("FN"),
                    QStringLiteral("Pedido Finalizado"), tipoCobranca, plano);
    // The commit has to come before the billing, since FaturaPedidos refuses to run while a
    // transaction is open.
    transacao.Confirmar();
    return true;
}

void RetornaPedidoAAPV(int empresa, int pedido, int usuario, int tipoCobranca, int plano)
{
    static const int dono = 0;
    TEscopoTransacao transacao(&dono);
    // An order that has left "FN" in the meantime is not pulled back.
    if (StatusTravado(empresa, pedido) != QLatin1String("FN"))
        return;
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvempparcod = :0 and pvcod = :1"),
               VarArrayOf({empresa, pedido}));
    // Only the "FN" row needs closing, because FinalizaPedidoPV already closed the "AA" one; that
    // is also why the insert below can open a new "AA" row.
    ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() where pvspvempparcod = :0 and "
                              "pvspvcod = :1 and pvspvsta = 'FN' and pvsdhf is null"),
               VarArrayOf({empresa, pedido}));
    InsereHistorico(empresa, pedido, usuario, QStringLiteral("AA"),
                    QStringLiteral("Pedido retornado AA devido a um erro no faturamento"),
                    tipoCobranca, plano);
    transacao.Confirmar();
}

TChaveNotaPV NotaDoPedidoPV(int pedido, int empresa)
{
    // The join gives one row per invoice item of the order, so an invoice with three such items
    // appears three times; the limit reduces this to one key. When the order was split over
    // several invoices, the first in this descending order is returned.
    const auto q = AbreConsultaSQL(
        QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod from nf join nfi on nfinfnum = "
                       "nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
                       "nfinfempparcod = nfempparcod where nfippcod = :0 and nfempparcod = :1 and "
                       "nfsta <> 'EX' order by nfdlan desc, nfhlan desc, nfnum desc limit 1"),
        VarArrayOf({pedido, empresa}));
    TChaveNotaPV nota;
    if (q->IsEmpty())
        return nota;
    nota.Numero = q->Fields(0).AsInteger();
    nota.Serie = q->Fields(1).AsString();
    nota.Parceiro = q->Fields(2).AsInteger();
    nota.Empresa = q->Fields(3).AsInteger();
    return nota;
}

void MarcaNotasImpressasPV(const TChaveNotaPV &nota)
{
    static const int dono = 0;
    TEscopoTransacao transacao(&dono);
    const QString status =
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfnum = :0 and nfserie = :1 "
                                       "and nfparcod = :2 and nfempparcod = :3 for update"),
                        VarArrayOf({nota.Numero, nota.Serie, nota.Parceiro, nota.Empresa}))
            .AsString()
            .trimmed();
    // An empty status covers an invoice that was not found. Stopping at "IM" keeps a second call
    // from adding another history row.
    if (status.isEmpty() || status == QLatin1String("IM"))
        return;
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'IM' where nfnum = :0 and nfserie = :1 and "
                              "nfparcod = :2 and nfempparcod = :3"),
               VarArrayOf({nota.Numero, nota.Serie, nota.Parceiro, nota.Empresa}));
    // Called before Confirmar, so that the status change and its history belong to the same scope.
    GravaHistoricoStatusNF(nota.Numero, nota.Serie, nota.Parceiro, QDateTime::currentDateTime(),
                           QString(), QStringLiteral("IM"));
    transacao.Confirmar();
}

// The order is copied, so later changes to the caller's structure have no effect. EscolhePorta
// starts with the printer dialog and can be replaced before Executa.
TFaturamentoPVVarejo::TFaturamentoPVVarejo(const TPedidoFaturamentoPVVarejo &pedido)
    : EscolhePorta([](QString &porta) { EscolhePortaImpressora(porta); }), p_(pedido)
{
}

QString TFaturamentoPVVarejo::Impressora(const QString &servico)
{
    QString porta = RetornaValorSQL(QStringLiteral("select esiimp from esi where esiserv = :0 and "
                                                   "esiempparcod = :1 and esiimp <> '' limit 1"),
                                    VarArrayOf({servico, p_.Empresa}))
                        .AsString();
    // A stored name made of spaces counts as missing and is cleared, so the chooser starts from an
    // empty port. Without a chooser the result is empty.
    if (porta.trimmed().isEmpty()) {
        porta.clear();
        if (EscolhePorta)
            EscolhePorta(porta);
    }
    return porta;
}

// The flags tell how far the run went. After a failed billing Finalizado is true and Faturado
// false, although the order has been sent back to "AA".
TResultadoFaturamentoPVVarejo TFaturamentoPVVarejo::Executa()
{
    TResultadoFaturamentoPVVarejo r;
    // A cheap test on the caller's copy, which may be stale; FinalizaPedidoPV repeats it on the
    // locked row.
    if (p_.Status.trimmed() != QLatin1String("AA"))
        return r;
    if (!FinalizaPedidoPV(p_.Empresa, p_.Pedido, p_.Usuario, p_.TipoCobranca, p_.Plano))
        return r;
    r.Finalizado = true;

    // Billed with the immediate effectivation off, so that the invoice's instalments stay open
    // for the settlement page; the switch comes back as the session had it, whatever the
    // outcome.
    bool faturou = false;
    {
        struct TRestauraEfetivacao
        {
            // The value is read when the object is built, so the object must be declared before
            // the switch is changed. The destructor restores it on every way out of the block, an
            // exception included, and before AoFaturar is called.
            bool Anterior = Sessao.EfetivacaoAutomaticaPermitida;
            ~TRestauraEfetivacao() { Sessao.EfetivacaoAutomaticaPermitida = Anterior; }
        } restaura;
        if (p_.SuspendeEfetivacao)
            Sessao.EfetivacaoAutomaticaPermitida = false;
        try {
            // Loading code 0 makes the filter count: order 1234 becomes "pvcod in (1234)".
            faturou = FaturaPedidos(
                0, p_.Empresa, 0, 0, 0,
                QStringLiteral("pvcod in (") + QString::number(p_.Pedido) + QStringLiteral(")"),
                p_.Origem.isEmpty() ? OrigemFaturamentoPVVarejo(p_.EspecieOperacao) : p_.Origem,
                false);
        } catch (const Exception &e) {
            // faturou is still false here, so a raised error takes the same way back to "AA" as a
            // false result.
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        }
    }
    if (!faturou) {
        RetornaPedidoAAPV(p_.Empresa, p_.Pedido, p_.Usuario, p_.TipoCobranca, p_.Plano);
        return r;
    }
    r.Faturado = true;
    // FaturaPedidos also returns true when there was nothing to bill, so the key may have Numero
    // 0. AoFaturar is called even then, and the steps below test for it.
    r.Nota = NotaDoPedidoPV(p_.Pedido, p_.Empresa);
    if (AoFaturar)
        AoFaturar(r.Nota);

    const auto conf = AbreConsultaSQL(
        QStringLiteral("select coalesce(confimprascauto,'N'), coalesce(confimpmapauto,'N'), "
                       "coalesce(confimpbolauto,'N') from conf where confempparcod = :0"),
        p_.Empresa);
    // The index follows the select's column order: 0 draft, 1 map, 2 bank slips. A company without
    // a conf row has all three off.
    const auto ligado = [&conf](int i) {
        return !conf->IsEmpty() && conf->Fields(i).AsString().trimmed() == QLatin1String("S");
    };
    const bool rascunho = ligado(0);
    const bool automaticas = p_.ImpressoesAutomaticas;
    std::vector<TChaveNotaPV> notas;
    if (r.Nota.Existe())
        notas.push_back(r.Nota);

    // The invoice printed, or with a draft to come only marked printed. Without its layout in
    // this version the clerk is told so once, never with a printer error.
    QString semImpressao;
    try {
        if (p_.StatusOperacao.trimmed().toUpper() == QLatin1String("G") && rascunho) {
            if (r.Nota.Existe()) {
                MarcaNotasImpressasPV(r.Nota);
                r.NotaMarcadaImpressa = true;
            }
        } else if (!Impressoes().ImprimeNFBalcao) {
            semImpressao = AvisoImpressaoIndisponivel(QStringLiteral("da nota fiscal"));
        } else {
            ImprimeNFBalcao(notas, p_.Empresa);
        }
        if (LimpaTela)
            LimpaTela();
    } catch (const std::exception &e) {
        // The screen is cleared on this path too, before the error is shown.
        if (LimpaTela)
            LimpaTela();
        MostraMensagem(TextoErroImpressaoNF + QStringLiteral("\r\n") + MensagemExcecao(e),
                       MENS_ADVERTENCIA);
    }

    // What the billing made, told.
    if (p_.InformaFaturamento)
        MostraMensagem(
            TextoFaturamentoPV(p_.Pedido, r.Nota) +
                (semImpressao.isEmpty() ? QString() : QStringLiteral("\r\n") + semImpressao),
            MENS_INFORMACAO);
    else if (!semImpressao.isEmpty())
        MostraMensagem(semImpressao, MENS_INFORMACAO);

    // The automatic printouts; each failure shown, the next still run; one this version does not
    // make told once.
    const auto passo = [](bool existe, const QString &impressao, const std::function<void()> &f) {
        // The slot is tested before f runs, so a missing layout does not lead to a pointless
        // printer question. Impressora is called inside f, which puts a failed printer lookup
        // under the same catch.
        if (!existe) {
            AvisaImpressaoIndisponivel(impressao);
            return;
        }
        try {
            f();
        } catch (const std::exception &e) {
            MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        }
    };
    if (automaticas && ligado(1))
        passo(bool(Impressoes().ImprimeMapaSeparacaoLayout0),
              QStringLiteral("do mapa de separação"), [&] {
                  // Loading 0 makes the map follow the order list, here this one order.
                  ImprimeMapaSeparacaoLayout0(p_.Empresa, 0, {p_.Pedido},
                                              Impressora(QStringLiteral("MP")), false);
              });
    if (automaticas && ligado(2))
        passo(bool(Impressoes().ImprimeBoletosCarregamento), QStringLiteral("dos boletos"), [&] {
            // An empty list would not mean "no invoices" to the slot but "no restriction to
            // certain invoices", so the call is skipped.
            if (!notas.empty())
                ImprimeBoletosCarregamento(0, QString(), false, notas);
        });
    if (automaticas && rascunho)
        passo(bool(Impressoes().ImprimeRascunhoNF), QStringLiteral("do rascunho da nota fiscal"),
              [&] { ImprimeRascunhoNF(notas, Impressora(QStringLiteral("RC"))); });
    // Reached only after a successful billing; print failures caught above do not prevent it.
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S' where cliparcod = :0"), p_.Cliente);
    return r;
}
