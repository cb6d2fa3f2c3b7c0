// TFormNFPedCompra: the checks of the header's post (QueryNFBeforePost). Every refusal is one
// message and a silent abort: the header stays in insert with everything typed, and the values
// the checks wrote before it (shares, status, key, late days) are written again next time.
#include "receiving/FormNFPedCompra.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

#include <QSet>

#include <cmath>

namespace {

// Used only for the amounts shown in messages. Whether two amounts agree is decided on whole cents
// by CentavosConferencia, not on this text.
const QString FormatoConferencia = QStringLiteral("#,##0.00");

// Reads from the record the cursor stands on, so the caller must have positioned the dataset
// first. The loops below all rely on this.
double ValorConferido(const TDataSet &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna)).AsFloat();
}

// Two values compared at the cent (halves to even).
qint64 CentavosConferencia(double valor)
{
    // Scaling a rounded value can still land just under a whole number: 1.15 * 100 is
    // 114.99999999999999 in binary. llround brings it to 115, where a plain cast would give 114
    // and report a difference that does not exist.
    return std::llround(RoundTo(valor, -2) * 100);
}

// Abort leaves by exception, so nothing after a call runs and the caller needs no return. The
// unwinding also runs the destructor in QueryNFBeforePost that clears postando_.
[[noreturn]] void RecusaPostagem(const QString &texto, int flag = MENS_ADVERTENCIA)
{
    MostraMensagem(texto, flag);
    Abort();
}

// Only an explicit yes counts as consent; whatever else the dialog returns is taken as a refusal.
bool ConfirmaPostagem(const QString &texto)
{
    return MostraMensagem(texto, MENS_CONFIRMACAO) == mrYes;
}

// Looks up the treatment of the operation of the document od stands on, with one query per call,
// so callers in a loop should keep the result. The trim lets a blank-padded column still compare
// equal to "G" or "P".
QString TratamentoDespesa(const TDataSet &od)
{
    return RetornaValorSQL(QStringLiteral("select opnftrat from opnf where opnfcod = :0"),
                           od.FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
        .AsString()
        .trimmed();
}

} // namespace

// The item's shares of freight, insurance and general expenses (the header's other expenses
// and the other documents treated "G"), by its value over the product total, not rounded.
void TFormNFPedCompra::RateiaDespesasItens()
{
    // Starts from the header's other expenses and adds the documents treated "G". Those treated
    // "P" stay out of the shares and are matched with the items in ConfereDespesasNaoRateadas.
    double gerais = ValorConferido(*QueryNF, "nfvodesp");
    if (QueryNFOD->Active())
        for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next())
            if (TratamentoDespesa(*QueryNFOD) == QLatin1String("G"))
                gerais += ValorConferido(*QueryNFOD, "nfodvc");
    const double produtos = ValorConferido(*QueryNF, "nfvp");
    const double frete = ValorConferido(*QueryNF, "nfvf"),
                 seguro = ValorConferido(*QueryNF, "nfvs");
    // Each item is edited and posted in turn, so that SomaTotaisItens later reads the new freight
    // and insurance shares. With products of 1000.00, an item of 250.00 and freight of 80.00, the
    // item gets 250 * 80 / 1000 = 20.00.
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        const double item = ValorConferido(*QueryNFI, "nfivt");
        QueryNFI->Edit();
        CampoItem("nfi_frete").SetAsFloat(RegraDeTres(produtos, item, frete));
        CampoItem("nfi_seguro").SetAsFloat(RegraDeTres(produtos, item, seguro));
        CampoItem("nfivdesprat").SetAsFloat(RegraDeTres(produtos, item, gerais));
        QueryNFI->Post();
    }
}

// True means that none of the other documents has an operation of type "CF". One such document is
// enough to end the search with false.
bool TFormNFPedCompra::FaltaConhecimentoFrete()
{
    // A closed dataset counts as the document being absent, whereas ConfereQuantidadeLotes lets a
    // closed dataset pass.
    if (!QueryNFOD->Active())
        return true;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next())
        if (RetornaValorSQL(QStringLiteral("Select opnftopnfcod from opnf where opnfcod = :0"),
                            QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString() == QLatin1String("CF"))
            return false;
    return true;
}

// Each item with batches: their quantities add up exactly to the item's.
bool TFormNFPedCompra::ConfereQuantidadeLotes()
{
    // With no batch dataset open there is nothing to compare, so the check passes.
    if (!QNfiLote->Active())
        return true;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        // Must follow every move of QueryNFI: the sum below takes whatever QNfiLote holds, which
        // has to be the batches of the current item alone.
        FiltraLotesItem();
        // An item without batches is accepted here; this check does not make batches compulsory.
        if (QNfiLote->IsEmpty())
            continue;
        double soma = 0;
        for (QNfiLote->First(); !QNfiLote->Eof(); QNfiLote->Next())
            soma += ValorConferido(*QNfiLote, "nfiltqtde");
        const double quantidade = ValorConferido(*QueryNFI, "nfiqtde");
        if (soma == quantidade)
            continue;
        MostraMensagem(QStringLiteral(" A quantitdade do produto não está igual às somas das "
                                      "quantidades dos lotes. \r\n Produto : ") +
                           CampoItem("nfipprocod").AsString() +
                           QStringLiteral("\r\n Quantidade calculada nos lotes  : ") +
                           FloatToStr(soma) + QStringLiteral("\r\n Quantidade no item : ") +
                           FloatToStr(quantidade),
                       MENS_INFORMACAO);
        // The message has already named the product and both quantities, so the caller aborts
        // without a second one. QueryNFI is left on the item that failed.
        return false;
    }
    return true;
}

// Every order of the items that does not take early delivery: its expected date must be past.
void TFormNFPedCompra::ConfereEntregaAntecipada(const QDateTime &agora)
{
    // The set makes each order be looked up once, however many items share it. Items with no
    // order, where nfippcod is zero or less, are left out.
    QSet<int> pedidos;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        if (const int pedido = CampoItem("nfippcod").AsInteger(); pedido > 0)
            pedidos.insert(pedido);
    for (const int pedido : pedidos) {
        // The order of the values follows the parameters: the company is :0 and the order is :1 in
        // both queries below.
        const Variant chave = VarArrayOf({Sessao.CodigoEmpresa, pedido});
        if (RetornaValorSQL(QStringLiteral("Select pcea from pc where pcempparcod = :0 and "
                                           "pccod = :1"),
                            chave)
                .AsString() == QLatin1String("S"))
            continue;
        // Both the missing row and the null date are tested before the value is read as a date.
        // The comparison includes the time: with agora at 09:00 on the 10th, an expected date of
        // the 10th at 00:00 passes and one of the 11th is refused.
        const std::optional<Variant> previsao = RetornaLinhaSQL(
            QStringLiteral("Select pcdpe from pc where pcempparcod = :0 and pccod = :1"), chave);
        // An order without an expected date is not held back.
        if (previsao && !previsao->IsNull() && !(previsao->AsDateTime() < agora))
            RecusaPostagem(QStringLiteral("Esta nota não pode ser entregue antecipadamente."));
    }
}

// True means the box adds up or the user accepted the difference. On false the user has already
// seen a message or answered the question, so the caller only aborts.
bool TFormNFPedCompra::ConfereCalculoImposto(bool permiteDiferenca)
{
    auto nf = [this](const char *c) { return ValorConferido(*QueryNF, c); };
    // The discount is the only term subtracted, and the plain ICMS (nfvicms) is not a term at all.
    // Products 1000, substitution ICMS 50, freight 30, insurance 10, other expenses 20 and IPI
    // 100, less a discount of 60, must give an nfvc of 1150.
    const double calculado = RoundTo(nf("nfvp") + nf("nfvicmssub") + nf("nfvf") + nf("nfvs") +
                                         nf("nfvodesp") + nf("nfvipi") - nf("nfvodesc"),
                                     -2);
    const double contabil = RoundTo(nf("nfvc"), -2);
    if (CentavosConferencia(calculado) == CentavosConferencia(contabil))
        return true;
    const QString texto =
        QStringLiteral("O quadro:\"Cálculo do Imposto\" não está totalizado corretamente.\r\nValor "
                       "calculado no quadro : ") +
        FloatToStr(calculado) + QStringLiteral("?Valor contábil lançado : ") + FloatToStr(contabil);
    // permiteDiferenca turns the refusal into a question; it does not silence the difference.
    if (permiteDiferenca)
        return ConfirmaPostagem(texto +
                                QStringLiteral("\r\nTem certeza que deseja lançar assim mesmo."));
    MostraMensagem(texto, MENS_ADVERTENCIA);
    return false;
}

// The number and due dates of the instalments against the terms of the first item's order.
bool TFormNFPedCompra::ConfereParcelasPedido()
{
    // The terms come from the order of the first item only, so the cursor must be on it before
    // CampoItem is read for the query. QueryNFBeforePost has already refused a note without items.
    QueryNFI->First();
    auto termos = AbreConsultaSQL(
        QStringLiteral("select * from pcpg where pcpgpccod = :0 and pcpgpcempparcod = :1 order "
                       "by pcpgpz"),
        VarArrayOf({CampoItem("nfippcod").AsInteger(), Sessao.CodigoEmpresa}));
    // Counting walks the result to its end, which is why termos goes back to the first row before
    // the dates are compared.
    int n = 0;
    for (termos->First(); !termos->Eof(); termos->Next())
        ++n;
    const int m = QueryNFPg->RecordCount();
    // Fewer instalments than the order has terms is refused outright, while more is only asked
    // about. With 3 terms in the order, 2 instalments stop the post and 4 bring up the question.
    if (m < n) {
        MostraMensagem(QStringLiteral("As condições de pagamento estão incompletas."),
                       MENS_ADVERTENCIA);
        return false;
    }
    // A yes here ends the whole check, so the due dates are not compared: with different counts
    // the instalments and terms could not be paired one to one.
    if (m > n)
        return ConfirmaPostagem(
            QStringLiteral("As condições de pagamento não estão de acordo com o que "
                           "foi negociado no pedido.\r\nNo pedido têm-se: ") +
            QString::number(n) + QStringLiteral(" parcela(s) Na nota :") + QString::number(m) +
            QStringLiteral(" parcela(s)\r\n Deseja continuar mesmo assim?"));
    const QDate emissao = CampoNF("nfdemi").AsDateTime().date();
    termos->First();
    // Both cursors advance together, so the pairing is by position: the first instalment against
    // the shortest term, and so on. The counts are equal at this point, so termos cannot run out
    // first.
    for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next(), termos->Next()) {
        // pcpgpz is a number of days counted from the issue date: issued on 10 January with a term
        // of 30, the instalment is expected on 9 February.
        const QDate esperado = emissao.addDays(ValorConferido(*termos, "pcpgpz"));
        const TField &vencimento = QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"));
        // Each date that differs gets its own question, and the first answer other than yes ends
        // the check.
        if (vencimento.AsDateTime().date() != esperado &&
            !ConfirmaPostagem(
                QStringLiteral("Esta data de vencimento: ") +
                vencimento.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(" não confere com a negociação do pedido. Deseja continuar "
                               "mesmo assim?")))
            return false;
    }
    return true;
}

// Each instalment's value against the order's share of its term, within confmfparcnf percent.
bool TFormNFPedCompra::ConfereValorParcelasPedido()
{
    const int empresa = CampoNF("nfempparcod").AsInteger();
    // A percentage of the expected instalment, not an amount. At zero the instalment has to match
    // to the cent.
    const double tolerancia =
        RetornaValorSQL(QStringLiteral("select confmfparcnf from conf where confempparcod = :0"),
                        empresa)
            .AsFloat();
    const double total = ValorConferido(*QueryNF, "nfvc");
    for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next()) {
        // Here the instalment is matched to its term by code (nfpgcod against pcpgcod), not by
        // position as in ConfereParcelasPedido. The order number is read from EditPed, where text
        // that is not a number becomes 0.
        const double percentual =
            RetornaValorSQL(
                QStringLiteral("select pcpgperc from pcpg where pcpgpcempparcod = "
                               ":0 and pcpgpccod = :1 and pcpgcod = :2"),
                VarArrayOf({empresa, EditPed->Text().trimmed().toInt(),
                            QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).AsInteger()}))
                .AsFloat();
        // With a total of 1000.00 and a term of 33.33 percent, 333.30 is expected. A tolerance of
        // 1 percent allows 3.33, so 336.63 passes and 336.64 is refused.
        const double esperado = ArredondaDuasCasas(total * percentual / 100);
        // At the cent: 333,34 against 333,33 is one cent off, whatever the binary fractions.
        const double diferenca = std::fabs(ValorConferido(*QueryNFPg, "nfpgv") - esperado);
        // The difference is absolute, so an instalment that is too low is treated like one that is
        // too high. Exactly the tolerance still passes.
        if (CentavosConferencia(diferenca) > CentavosConferencia(esperado * tolerancia / 100)) {
            MostraMensagem(QStringLiteral("Valor da parcela não confere com o valor "
                                          "estabelecido no pedido."),
                           MENS_ADVERTENCIA);
            return false;
        }
    }
    return true;
}

// The check for notes whose instalments are not held against an order. It has neither tolerance
// nor question: three instalments of 333.33 make 999.99 and are refused against 1000.00.
void TFormNFPedCompra::ConfereTotalParcelas()
{
    double soma = 0;
    for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next())
        soma += ValorConferido(*QueryNFPg, "nfpgv");
    if (CentavosConferencia(soma) != CentavosConferencia(ValorConferido(*QueryNF, "nfvc")))
        RecusaPostagem(QStringLiteral(
            "O valor total das parcelas não confere com o valor total da nota fiscal."));
}

// Only reads the items, but needs RateiaDespesasItens to have run first, since the total includes
// the freight and insurance shares that it writes.
TFormNFPedCompra::TTotaisItens TFormNFPedCompra::SomaTotaisItens()
{
    TTotaisItens t;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        auto i = [this](const char *c) { return ValorConferido(*QueryNFI, c); };
        t.Produtos += i("nfivt");
        t.BaseICMS += i("nfivbcicms");
        // The tax is rounded per item before it is added. Two items with a base of 10.03 at 18
        // percent give 1.81 each, 3.62 together, where rounding only the sum would give 3.61.
        t.ICMS += RoundTo(i("nfialiqicms") / 100 * i("nfivbcicms"), -2);
        t.BaseICMSSub += i("nfivbcicmsret");
        t.ICMSSub += i("nfivret");
        t.IPI += i("nfivipi");
        t.OutrasDespesas += i("nfivodesp");
        t.Vendor += i("nfivendor") / 100 * i("nfivt");
        // The shares are added unrounded so that they return the header's freight and insurance:
        // 10.00 over three equal items is 3.3333... each and 10.00 again in total, where rounded
        // shares would make 9.99. The general expenses share (nfivdesprat) and the plain ICMS are
        // not part of this total.
        t.Total += i("nfivt") + i("nfi_frete") + i("nfi_seguro") + i("nfivret") + i("nfivipi") +
                   i("nfivodesp") - i("nfivdesc");
    }
    return t;
}

// The header's tax and total boxes against the items: a difference is refused, or asked with
// conf_nf_permite_lancar_valor_in "S" (each yes goes on to the next box).
bool TFormNFPedCompra::ConfereTotaisCabecalho(bool permiteDiferenca, const TTotaisItens &t)
{
    const QString cabecalho = QStringLiteral("\r\n- Valor lançado no cabeçalho : ");
    const QString itens = QStringLiteral("\r\n- Total lançado nos itens    : ");
    // One row per header box: the column, the items' sum it must equal, and the pieces of its
    // text. An inicioPergunta that is not empty selects the second form of question below.
    struct TCaso
    {
        const char *coluna;
        double soma;
        QString inicio, inicioPergunta, fim, pergunta;
        QString itens;
    };
    const QString sub = QStringLiteral(
        "Os Valores da \"Base de Cálculo do ICMS de Substituição Tributária\" não conferem.");
    const QString icmsSub = QStringLiteral("Os Valores do ICMS de Substituição Tributária\" não "
                                           "coincidem com os valores lançados nos itens.");
    const QString ipi = QStringLiteral("Os Valores do IPI não conferem.");
    const QString total = QStringLiteral("Os Valores total da nota não conferem.");
    const QString mesmoAssim = QStringLiteral(" Deseja lançar mesmo assim?");
    // The order of the rows is the order in which differences are reported. When differences are
    // not permitted, the first one ends the check and later boxes are not mentioned.
    const TCaso casos[] = {
        {"nfbcicms", t.BaseICMS,
         QStringLiteral("Os Valores da Base de Cálculo do ICMS não conferem."), QString(),
         QStringLiteral("\r\nVerifique se existem outros valores incorporados à Base de Cálculo "
                        "do ICMS, como\r\npor exemplo: valor de frete e outros, caso exista "
                        "confira a validade desse\r\nlançamento."),
         QStringLiteral("\r\nDeseja lançar mesmo assim?"), itens},
        {"nfvicms", t.ICMS, QStringLiteral("Os Valores do ICMS não conferem."), QString(),
         QStringLiteral("\r\n1 - Confira se a Nota Fiscal possui base de cálculo reduzida.\r\n2 "
                        "- Confira o valor informado no campo Valor do ICMS.\r\n3 - Confira os "
                        "valores informados no lançamento dos itens.\r\n4 - Confira o "
                        "lançamento das despesas acessórias."),
         QStringLiteral("\r\nDeseja lançar assim mesmo?"), itens},
        {"nfbcicmssub", t.BaseICMSSub, sub, sub + mesmoAssim, QString(), QString(), itens},
        {"nfvicmssub", t.ICMSSub, icmsSub, icmsSub + mesmoAssim, QString(), QString(), itens},
        {"nfvipi", t.IPI, ipi, ipi + mesmoAssim, QString(), QString(), itens},
        {"nfvc", t.Total, total, total + mesmoAssim, QString(), QString(),
         QStringLiteral("\r\n- Valor Total lançado nos itens    : ")}};
    for (const TCaso &c : casos) {
        const double valor = ValorConferido(*QueryNF, c.coluna);
        if (CentavosConferencia(valor) == CentavosConferencia(c.soma))
            continue;
        // The total's text runs its first line into the header value.
        const QString abre = qstrcmp(c.coluna, "nfvc") == 0
                                 ? QStringLiteral("- Valor lançado no cabeçalho : ")
                                 : cabecalho;
        const QString valores = abre + FormatFloat(FormatoConferencia, valor) + c.itens +
                                FormatFloat(FormatoConferencia, c.soma);
        if (!permiteDiferenca) {
            MostraMensagem(c.inicio + valores + c.fim, MENS_ADVERTENCIA);
            return false;
        }
        // Rows without inicioPergunta put the question after the values and close with the hints
        // in fim. The others ask in the opening sentence and show only the values after it.
        const QString pergunta = c.inicioPergunta.isEmpty()
                                     ? c.inicio + valores + c.pergunta + c.fim
                                     : c.inicioPergunta + valores;
        if (!ConfirmaPostagem(pergunta))
            return false;
    }
    return true;
}

// The expenses typed on the items against the other documents treated "P".
bool TFormNFPedCompra::ConfereDespesasNaoRateadas()
{
    double itens = 0, lancadas = 0, rateadas = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        itens += ValorConferido(*QueryNFI, "nfivdespnrat");
    if (QueryNFOD->Active())
        for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next()) {
            // Kept in a variable because each call is a query. A document with a treatment other
            // than "P" or "G" enters neither sum.
            const QString tratamento = TratamentoDespesa(*QueryNFOD);
            if (tratamento == QLatin1String("P"))
                lancadas += ValorConferido(*QueryNFOD, "nfodvc");
            else if (tratamento == QLatin1String("G"))
                rateadas += ValorConferido(*QueryNFOD, "nfodvc");
        }
    // Checked in both directions: an expense typed on the items without a "P" document fails just
    // like a "P" document not spread over the items. For one of 50.00, the items' nfivdespnrat
    // must add up to 50.00.
    if (CentavosConferencia(itens) != CentavosConferencia(lancadas)) {
        MostraMensagem(QStringLiteral("Erro no lançamento das despesas não rateadas."),
                       MENS_ADVERTENCIA);
        return false;
    }
    // Expenses treated "G" are carried by the items' shares, so without an item they would have
    // nowhere to go.
    if (rateadas > 0 && QueryNFI->IsEmpty()) {
        MostraMensagem(QStringLiteral("É necessário itens para se lançar despesas rateadas!"),
                       MENS_INFORMACAO);
        return false;
    }
    return true;
}

// The sequence matters: the shares are written before the items are summed, the empty item list is
// refused before the checks that read the first item, and the fields taken from other tables are
// filled once the checks have passed. The SQL for the save is set up last, when the header's
// values are complete.
void TFormNFPedCompra::QueryNFBeforePost()
{
    // Clears postando_ on every way out, including the exception raised by Abort. Without it a
    // refused post would leave the form marked as posting.
    struct TPostando
    {
        bool &flag;
        ~TPostando() { flag = false; }
    } postando{postando_};
    postando_ = true;
    // Read once and handed to both the tax box check and the header totals check, so one post
    // applies the same rule to both.
    const bool permiteDiferenca =
        RetornaValorSQL(QStringLiteral("select conf_nf_permite_lancar_valor_in from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    RateiaDespesasItens();
    // A row still being edited in QueryRateio is posted with the note; the state is tested because
    // Post is only valid in edit or insert.
    if (QueryRateio->Active() &&
        (QueryRateio->State() == dsEdit || QueryRateio->State() == dsInsert))
        QueryRateio->Post();
    if (CampoNF("nfopnfcod").IsNull())
        RecusaPostagem(QStringLiteral("Informe a operação da nota fiscal."));
    // Only the first two characters of the combo's text are stored, and the key check just below
    // compares exactly those with "55".
    CampoNF("nfmodelo").SetAsString(cbModelo->Text().left(2));
    const QString status = opnf_.Status, tipo = opnf_.TipoOperacao;
    // The group covers "G" and "GC", but the key check below excludes "G" alone, so a "GC" note of
    // model 55 still needs its key.
    const bool gerencial = status == QLatin1String("G") || status == QLatin1String("GC");
    if (status != QLatin1String("G") && CampoNF("nfmodelo").AsString() == QLatin1String("55")) {
        TField &chave = CampoNF("nfnfechave");
        if (chave.IsNull() || chave.AsString().trimmed().isEmpty())
            RecusaPostagem(QStringLiteral("Informe a chave da nota fiscal."));
        // The digits are written back before validation, so a key typed with spaces or punctuation
        // is accepted and stored without them.
        chave.SetAsString(ExtraiDigitos(chave.AsString()).trimmed());
        if (!ValidaChaveAcesso(chave.AsString()))
            RecusaPostagem(QStringLiteral("Chave Inválida."));
    }
    CampoNF("nfsta").SetAsString(status == QLatin1String("C") || tipo == QLatin1String("AJ") ||
                                         tipo == QLatin1String("PA")
                                     ? QStringLiteral("SA")
                                     : QStringLiteral("NA"));
    ConfereNotaCadastrada(true);
    // The conditions run from cheap to costly: the setting is queried only when the note is in the
    // group, nftf is "F" and no "CF" document was found.
    if (gerencial && CampoNF("nftf").AsString() == QLatin1String("F") && FaltaConhecimentoFrete() &&
        RetornaValorSQL(QStringLiteral("select conf_critica_tfrete from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
                .AsString() == QLatin1String("S"))
        RecusaPostagem(QStringLiteral("Lance a despesa com o frete!"), MENS_INFORMACAO);
    if (QueryNFI->IsEmpty())
        RecusaPostagem(QStringLiteral("Informe os itens da nota fiscal."));
    if (controleLote_ && !ConfereQuantidadeLotes())
        Abort();
    // Taken once from the server, so the delivery and date checks share the same instant and do
    // not depend on the workstation's clock.
    const QDateTime agora = DataHoraServidor();
    if (gerencial && opnf_.ConsistePedido)
        ConfereEntregaAntecipada(agora);
    if (opnf_.GeraConta && QueryNFPg->IsEmpty())
        RecusaPostagem(QStringLiteral("Informe as condições de pagamento."));
    const QDateTime emissao = CampoNF("nfdemi").AsDateTime();
    const QDateTime saida = CampoNF("nfdsai").AsDateTime();
    // An empty departure date is allowed. The comparison includes the time, so leaving earlier on
    // the day of issue is also refused.
    if (!saida.isNull() && saida < emissao)
        RecusaPostagem(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        RecusaPostagem(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida > agora)
        RecusaPostagem(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    // Counts calendar days, not periods of 24 hours: issued on the 1st at 23:00 and out on the 2nd
    // at 01:00 is one day.
    const qint64 dias = saida.isNull() ? 0 : emissao.date().daysTo(saida.date());
    // Up to 3 days pass in silence, 4 to 10 bring the milder question and 11 or more the stronger
    // one. Issued on 1 March, a departure on the 11th is 10 days and one on the 12th is 11.
    if (dias >= 11) {
        if (!ConfirmaPostagem(
                QStringLiteral("A data de saída não pode exceder em mais de dez dias a "
                               "data de emissão! Deseja lançar mesmo assim?")))
            Abort();
    } else if (dias >= 4 &&
               MostraMensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em "
                                             "três dias a data de emissão. Deseja continuar?"),
                              MENS_CONFIRMACAO) == mrNo)
        Abort();
    // Notes of type "AJ" skip the tax box, but still go through the comparison of the header with
    // the items further down.
    if (tipo != QLatin1String("AJ") && !ConfereCalculoImposto(permiteDiferenca))
        Abort();
    if (opnf_.GeraConta) {
        // Instalments are held against the order when the operation requires it and the status is
        // not "C"; otherwise only their sum is checked. The values are compared only after the
        // number and dates were accepted.
        if (opnf_.ConsistePedido && status != QLatin1String("C")) {
            if (!ConfereParcelasPedido() || !ConfereValorParcelasPedido())
                Abort();
        } else {
            ConfereTotalParcelas();
        }
    }
    const TTotaisItens totais = SomaTotaisItens();
    const double produtos = ValorConferido(*QueryNF, "nfvp");
    // The product total is refused on any difference of a cent, even where permiteDiferenca would
    // let the other boxes be confirmed.
    if (CentavosConferencia(produtos) != CentavosConferencia(totais.Produtos))
        RecusaPostagem(QStringLiteral("O Valor Total do produto não confere.\r\n- Valor lançado no "
                                      "cabeçalho : ") +
                       FormatFloat(FormatoConferencia, produtos) +
                       QStringLiteral("\r\n- Total lançado nos itens    : ") +
                       FormatFloat(FormatoConferencia, totais.Produtos));
    if (!ConfereTotaisCabecalho(permiteDiferenca, totais) || !ConfereDespesasNaoRateadas())
        Abort();
    CalculaDiasAtraso();
    // For "DC" the note's party is also recorded in nfdevpar, and nfsupparcod comes from the rca
    // row of nfrcaparcod.
    if (tipo == QLatin1String("DC")) {
        CampoNF("nfdevpar").SetValue(CampoNF("nfparcod").Value());
        CampoNF("nfsupparcod")
            .SetAsInteger(RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where "
                                                         "rcaparcod = :0"),
                                          CampoNF("nfrcaparcod").AsInteger())
                              .AsInteger());
        auto cliente = AbreConsultaSQL(QStringLiteral("select cli_av_codigo,cli_cg_codigo from "
                                                      "cli where cliparcod = :0"),
                                       CampoNF("nfparcod").AsInteger());
        // Fields are read by position, so the order of the columns in the select must stay as it
        // is. When the party has no cli row, both codes become 0.
        CampoNF("nf_av_codigo").SetAsInteger(cliente->Eof() ? 0 : cliente->Fields(0).AsInteger());
        CampoNF("nf_cg_codigo").SetAsInteger(cliente->Eof() ? 0 : cliente->Fields(1).AsInteger());
    }
    // The supplier's invoice is issued by a third party (its number is the supplier's, never
    // one of the company's own numbering); an adjustment carries the company's own number.
    CampoNF("nftipoemissao")
        .SetAsString(tipo == QLatin1String("AJ") ? QStringLiteral("P") : QStringLiteral("T"));
    // An adjustment's number is drawn by the save, inside its transaction: a refused post
    // never spends one.
    MontaSQLGravacao(DsNF, QStringLiteral("nf"),
                     VarArrayOf({QStringLiteral("nfempparcod"), QStringLiteral("nfparcod"),
                                 QStringLiteral("nfnum"), QStringLiteral("nfserie")}));
}
