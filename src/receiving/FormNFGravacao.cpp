// TFormNF: posting the header of a new entry (its checks, derived columns and the apportioned
// expenses) and the header steps of the save (adjustment entries, the NF-e row, the
// observation, the own-issue number, applying and committing the caches, the entry update).
#include "receiving/FormNF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloConfig.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Arquivos.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "receiving/ConferenciasEntrada.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "receiving/ServicoEntradaCega.h"
#include "receiving/ServicoSugestaoPreco.h"
#include "sales/ParecerDesconto.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace {

// Turns the entry held in cached queries into database rows, in steps that depend on each other.
// PostaCabecalho posts the header, which makes QueryNFBeforePost apportion expenses, run the
// checks, take the row's code and build its statement. Once that post has passed,
// cabecalhoValidado_ lets NumeraNotaPropria post the header again without repeating the checks,
// and CompletaNFE then copies the final code, number and series into the NF-e row.
// AplicaAtualizacoes sends the pending rows, and ConfirmaCaches drops them from the caches and
// clears the flag. A refusal at any check is an exception, so the steps after it do not run.
const QString Formato4 = QStringLiteral("#,##0.0000");
// The insert statement of a cached query's pending rows: every data column that holds a value
// in any of them (a row without it binds NULL), so that one statement serves every row.
void DefineInsercaoLinhas(TQuery *q, const QString &tabela)
{
    // Columns are gathered over all rows, not just the first: if row 1 fills a and b and row 2
    // fills a and c, the statement names a, b and c. A column that is null in every row is left
    // out, so the table's own default applies to it. The scan leaves the query at its end.
    QStringList colunas;
    for (q->First(); !q->Eof(); q->Next())
        for (int i = 0; i < q->FieldCount(); ++i) {
            TField &f = q->Fields(i);
            if (f.FieldKind() != fkData || f.IsNull() || colunas.contains(f.FieldName()))
                continue;
            colunas << f.FieldName();
        }
    // With no column to name, the insert would be invalid SQL, so the query's present statement is
    // left as it is.
    if (colunas.isEmpty())
        return;
    QStringList parametros;
    // Each parameter bears its column's name, the link by which a pending row's values reach the
    // statement.
    for (const QString &c : colunas)
        parametros << QLatin1Char(':') + c;
    q->UpdateObject()->InsertSQL().SetText(
        QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
        colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
        parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

} // namespace

void TFormNF::AvancaProgresso()
{
    pBImportar->SetPosition(pBImportar->Position() + 1);
    // Lets the bar repaint while the caller is still busy. Other waiting events are handled here
    // too, so handlers may run in the middle of the caller's work.
    Application().ProcessMessages();
}

// Share by share, each cut to cents; the remainder goes to the first item so that the shares
// add up to the header's value.
void TFormNF::RateiaDespesasItens()
{
    // Only the Rateadas part of the other documents is spread over the items.
    const double despesasGerais = entrada::SomaDespesasOutrosDocumentos(QueryNFOD).Rateadas;
    if (QueryNFI->IsEmpty())
        return;
    // Held in a variable so that it lives until the shares are written; as an unnamed temporary it
    // would be released on this very line.
    const std::shared_ptr<void> postagens = LePostagensItens();
    // Each item's weight is its nfivl over the header's nfvlpro. With three items of 30.00 in a
    // total of 90.00 and freight of 10.00, each share is cut to 3.33 and the first item takes the
    // missing 0.01, giving 3.34. Expenses from the other documents join the header's own: 50.00
    // and 20.00 are spread as 70.00 in nfivloutrasdesp.
    entrada::RateiaDespesasItens(
        *QueryNFI, "nfivl", CampoNF("nfvlpro").AsFloat(),
        {{"nfivlfrete", CampoNF("nfvlfrete").AsFloat()},
         {"nfivlseguro", CampoNF("nfvlseguro").AsFloat()},
         {"nfivloutrasdesp", despesasGerais + CampoNF("nfvloutrasdesp").AsFloat()}});
}

// Compares each item's cost with the cost in stock and, on the way, fills custosItens_ and
// taxasCusto_ for the later items' step. When the operation does not calculate cost nothing is
// read, and custosItens_ stays empty as PostaCabecalho left it.
void TFormNF::ConfereDiferencaCusto()
{
    if (!opnf_.CalculaCusto)
        return;
    const double tolerancia = ModeloConfig::DiferencaCustoEntrada();
    QStringList linhas;
    TControlesDesligados desligados(QueryNFI);
    custosItens_.clear();
    // The current costs of every product of the entry, in one read, and the supplier's rates
    // in one more (kept for the items' step).
    const std::vector<int> produtos = ProdutosItens();
    // Kept in a member because the calls below borrow it by plain pointer and the items' step uses
    // it after this method has returned.
    taxasCusto_ =
        std::make_shared<const TTaxasCustoFornecedor>(CampoNF("nfparcod").AsInteger(), produtos);
    QHash<int, double> custos;
    {
        // The product list travels as a single array parameter, so the number of items does not
        // change the number of reads. A product without a stock row is absent from the hash and
        // later reads as cost 0.
        auto q = AbreConsultaSQL(QStringLiteral("select estprocod, estcustocompra from est where "
                                                "estempparcod = :0 and estprocod = any (cast(:1 "
                                                "as integer[]))"),
                                 VarArrayOf({Sessao.CodigoEmpresa, ListaInteirosSQL(produtos)}));
        for (; !q->Eof(); q->Next())
            custos.insert(q->Fields(0).AsInteger(), q->Fields(1).AsFloat());
    }
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        const int produto = QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        // The stock row's cost is per unit: the entry's is compared per unit too (quantity
        // times the packaging's multiplier).
        const double qtde = QueryNFI->FieldByName(QStringLiteral("nfiqtde")).AsFloat() *
                            QueryNFI->FieldByName(QStringLiteral("nfiuvemult")).AsFloat();
        const double atual = RoundTo(custos.value(produto), -4);
        Variant resultado; // [purchase, accounting], kept for the items' step
        CalculaCustoEntradaItem(DsNF, DsNFI, CampoNF("nfcod").AsInteger(), produto, QChar('T'), 0,
                                resultado, 0, taxasCusto_.get());
        // Stored before any of the skips below, so that custosItens_ holds one entry per item, in
        // the order of QueryNFI. Moving this line after a "continue" would shift the costs onto
        // the wrong items.
        custosItens_.push_back(resultado);
        // The calculated cost is for the whole line. A line costing 240.00 with quantity 2 and
        // multiplier 12 covers 24 units, so 10.0000 each. A quantity of zero gives 0 instead of a
        // division by zero, and the item is then skipped.
        const double entrada = qtde > 0 ? RoundTo(resultado[0].AsFloat() / qtde, -4) : 0;
        // Without a positive cost on both sides there is nothing to compare, as with a product
        // that has no cost in stock yet.
        if (atual <= 0 || entrada <= 0)
            continue;
        // The percentage is taken over the entry's cost, not the stock's: 8.0000 in stock against
        // 10.0000 in the entry gives 2 / 10, or 20%. A rise and a fall count alike, and a
        // difference equal to the tolerance passes.
        const double diferenca = std::fabs(atual - entrada) / entrada * 100;
        if (diferenca <= tolerancia)
            continue;
        linhas << QString(41, QLatin1Char('-'))
               << QStringLiteral("Produto       : ") +
                      QueryNFI->FieldByName(QStringLiteral("prodes")).AsString()
               << QStringLiteral("Custo Atual   : ") + FormatFloat(Formato4, atual)
               << QStringLiteral("Custo da Nota : ") + FormatFloat(Formato4, entrada)
               << QStringLiteral("Diferença : ") + FormatFloat(Formato4, diferenca) +
                      QLatin1Char('%');
    }
    // The refusal waits until all items have been read, so that one message lists each product
    // outside the limit.
    if (linhas.isEmpty())
        return;
    throw Exception(QStringLiteral("Entrada não permitida.\r\nDiferença entre o custo atual e "
                                   "custo entrada fora dos limites estabelecidos.\r\nLimite "
                                   "estabelecido: ") +
                    FormatFloat(Formato4, tolerancia) + QStringLiteral("%\r\n") +
                    linhas.join(QStringLiteral("\r\n")));
}

void TFormNF::ConfereDespesasNaoRateadas()
{
    // The sums are taken afresh from QueryNFOD and passed whole, while RateiaDespesasItens uses
    // just their Rateadas part. The items must already carry their shares when this runs.
    entrada::ConfereDespesasNaoRateadas(*QueryNFI,
                                        entrada::SomaDespesasOutrosDocumentos(QueryNFOD));
}

void TFormNF::ConfereTotalParcelas()
{
    // The instalments are compared with the header's total nfvl, and only when the operation
    // generates a payable; otherwise they are not looked at.
    if (opnf_.GeraConta)
        entrada::ConfereTotalParcelas(QueryCPRPg, CampoNF("nfvl").AsFloat());
}

void TFormNF::ConfereCabecalhoItens()
{
    // Each pair sets a header column against the items' column. Freight and other expenses are not
    // among the pairs; the items' nfivloutrasdesp also receives expenses from the other documents,
    // so its sum can exceed the header's nfvloutrasdesp. The insurance pair relies on the
    // apportionment having run first.
    if (const auto diferenca = entrada::DiferencaCabecalhoItens(*QueryNF, *QueryNFI,
                                                                {{"nfvlpro", "nfivl"},
                                                                 {"nfbcicms", "nfibcicms"},
                                                                 {"nfvlicms", "nfivlicms"},
                                                                 {"nfbcicmsst", "nfibcicmsst"},
                                                                 {"nfvlicmsst", "nfivlicmsst"},
                                                                 {"nfvlseguro", "nfivlseguro"},
                                                                 {"nfvldesc", "nfivldesc"},
                                                                 {"nfvlipi", "nfivlipi"},
                                                                 {"nfvlisento", "nfivlisento"}}))
        throw Exception(diferenca->Mensagem + QStringLiteral("\r\n"));
}

void TFormNF::QueryNFBeforePost()
{
    // Without this exit the second post would repeat the questions to the user and draw another
    // nfcod for the same entry.
    if (cabecalhoValidado_) {
        // The save's own later post (the own-issue number): the statement follows the row.
        MontaComandosGravacao(DsNF, QStringLiteral("nf"), QStringLiteral("nfcod"));
        return;
    }
    auto texto = [this](const char *nome) { return CampoNF(nome).AsString().trimmed(); };
    const bool propria = opnf_.TipoEmissao == 0;
    CampoNF("nfespecie").SetAsString(opnf_.Especie);
    // Comes before the checks because the cost calculation and the comparisons of header and items
    // work on rows that must already hold their shares.
    RateiaDespesasItens();
    if (opnf_.EstoquePendente == QLatin1String("S"))
        MostraMensagem(QStringLiteral("Foi selecionado uma operação que trata avaria.\r\nTodos os "
                                      "produtos serão laçados com o estoque \"Pendente\"."),
                       MENS_INFORMACAO);
    Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfopnfcod"),
                                         QStringLiteral("Informe a operação da nota fiscal."));
    Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfparcod"),
                                         QStringLiteral("Informe o Parceiro da nota fiscal."));
    for (const auto &[edit, mensagem] :
         {std::pair{EditCentroCustoCod, QStringLiteral("Informe o Centro de Custo.")},
          {EditContaCod, QStringLiteral("Informe a Conta Gerencial.")}})
        if (edit->Text().trimmed().isEmpty()) {
            // The editor's page has to be showing before the editor can take the focus.
            PageControl1->SetActivePageIndex(0);
            edit->SetFocus();
            throw Exception(mensagem);
        }
    // The return fields are required just when their group is shown for this entry. isHidden looks
    // at the group itself, so the test holds even while another page is in front.
    if (!GroupNFDev->isHidden()) {
        Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfmotivdevolnfcod"),
                                             QStringLiteral("Informe o Motivo da Devolução"));
        Validar::CampoPreenchidoMaiorQueZero(
            CampoNF("nfrcaparcod"), QStringLiteral("Informe o RCA da nota fiscal de venda."));
    }
    // Only the first two characters of the chosen text are the model. They are stored before the
    // test for "55" below, which reads the field.
    CampoNF("nfmodelo").SetAsString(cbModelo->Text().left(2));
    // The key is required for model 55, unless the operation's status is "G" or its
    // opnftipoemissaonf is "P". The database is asked last, when the two tests in memory have
    // already passed.
    if (opnf_.Status != QLatin1String("G") && texto("nfmodelo") == QLatin1String("55") &&
        RetornaValorSQL(QStringLiteral("select opnftipoemissaonf from opnf where opnfcod = :0"),
                        CampoNF("nfopnfcod").AsInteger())
                .AsString() != QLatin1String("P")) {
        TField &chave = QueryNFE->FieldByName(QStringLiteral("nfechave"));
        // A refusal of the key shows where it is typed: its editor on "Import.XML".
        const auto recusaChave = [this](const QString &mensagem) {
            PageControl1->SetActivePage(TabSheet6);
            if (DBEdit28->CanFocus())
                DBEdit28->SetFocus();
            return Exception(mensagem);
        };
        if (chave.AsString().trimmed().isEmpty())
            throw recusaChave(QStringLiteral("Informe a chave da nota fiscal."));
        // A field can be assigned only while its row is being edited; a row already in insert or
        // edit state is left as it is.
        if (QueryNFE->State() == dsBrowse)
            QueryNFE->Edit();
        // Spaces and punctuation typed or pasted with the key are dropped, so "3524 0112" becomes
        // "35240112". The positions read below count on digits alone.
        chave.SetAsString(ExtraiDigitos(chave.AsString()).trimmed());
        const QString digitos = chave.AsString();
        if (!ValidaChaveNFe(digitos))
            throw recusaChave(QStringLiteral("Chave Inválida."));
        // Counting from 1, digits 26 to 34 of the key are the note's number: "000001234" reads as
        // 1234. Nine digits always fit in an int.
        const int numero = digitos.mid(25, 9).toInt();
        if (numero != CampoNF("nfnum").AsInteger())
            throw recusaChave(QStringLiteral("Número de Nota na chave diferente do número de "
                                             "nota informado.\r\nNúmero da Nota na chave  :") +
                              QString::number(numero) +
                              QStringLiteral("\r\nNúmero da Nota informado :") + texto("nfnum"));
        // Digits 23 to 25 are the series. Going through a number removes the leading zeros, "001"
        // becoming "1", and the comparison is between texts, so the header's series has to be
        // written without them.
        const QString serie = QString::number(digitos.mid(22, 3).toInt());
        if (serie != texto("nfserie"))
            throw recusaChave(QStringLiteral("Série da Nota na chave diferente da série "
                                             "informada.\r\nSérie na chave  :") +
                              serie + QStringLiteral("\r\nSérie informada :") + texto("nfserie"));
    }
    const QString tipo = opnf_.TipoOperacao;
    // Status "C" and the operation types AJ, PA and EF start as "SA"; all other entries start as
    // "NA".
    CampoNF("nfsta").SetAsString(opnf_.Status == QLatin1String("C") ||
                                         tipo == QLatin1String("AJ") ||
                                         tipo == QLatin1String("PA") || tipo == QLatin1String("EF")
                                     ? QStringLiteral("SA")
                                     : QStringLiteral("NA"));
    VerificaNotaDuplicada(true);
    if (QueryNFI->IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    // Runs after the test for an empty item list, since it needs rows to compare.
    ConfereDiferencaCusto();
    // One reading serves both comparisons with the present moment, so the two dates are judged
    // against the same instant.
    const QDateTime agora = DataHoraServidor();
    if (opnf_.GeraConta && (!QueryCPRPg->Active() || QueryCPRPg->IsEmpty()))
        throw Exception(QStringLiteral("Informe as condições de pagamento."));
    const QDateTime emissao = CampoNF("nfdtemi").AsDateTime();
    const QDateTime saida = CampoNF("nfdtsai").AsDateTime();
    // An empty exit date is accepted here and counts as zero days further down.
    if (!saida.isNull() && saida < emissao)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida > agora)
        throw Exception(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    // Calendar days are counted, not periods of 24 hours: from 23:00 on one day to 01:00 on the
    // next is 1.
    const qint64 dias = saida.isNull() ? 0 : emissao.date().daysTo(saida.date());
    // The longer delay is tested first, so that only one question appears. Issue on 1 March and
    // exit on 12 March is 11 days and brings the first question; exit on 9 March is 8 days and
    // brings the second; up to 7 days nothing is asked. Either may be confirmed, and a refusal
    // stops the post.
    if (dias >= 11) {
        if (MostraMensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a "
                                          "data de emissão! Deseja lançar mesmo assim?"),
                           MENS_CONFIRMACAO) != mrYes)
            Abort();
    } else if (dias > 7) {
        if (MostraMensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em "
                                          "7(sete) dias a data de emissão. Deseja continuar?"),
                           MENS_CONFIRMACAO) != mrYes)
            Abort();
    }
    ConfereDespesasNaoRateadas();
    ConfereTotalParcelas();
    ConfereCabecalhoItens();
    if (opnf_.Status == QLatin1String("G") || opnf_.Status == QLatin1String("GC")) {
        Validar::CampoPreenchido(CampoNF("nftipofrete"), QStringLiteral("Informe o tipo de Frete"));
        // The question is the last condition, so it appears only for freight type "F" with no
        // freight bill typed and with the company's conf_critica_tfrete set to "S".
        if (texto("nftipofrete") == QLatin1String("F") && !ExisteConhecimentoFrete() &&
            RetornaValorSQL(QStringLiteral("select conf_critica_tfrete from conf where "
                                           "confempparcod = :0"),
                            Sessao.CodigoEmpresa)
                    .AsString() == QLatin1String("S") &&
            MostraMensagem(QStringLiteral("Nenhuma despesa com frete foi lançada.\r\nDeseja "
                                          "continuar para posterior lançamento de Conhecimento de "
                                          "Transporte?"),
                           MENS_CONFIRMACAO) != mrYes)
            Abort();
    }
    PreencheDataSaida();
    if (tipo == QLatin1String("DC"))
        CampoNF("nfsupparcod")
            .SetValue(RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where "
                                                     "rcaparcod = :0"),
                                      CampoNF("nfrcaparcod").AsInteger()));
    // The own-issue number is drawn inside the save's transaction (NumeraNotaPropria).
    CampoNF("nftipoemissao").SetAsString(TipoEmissaoParaTexto(propria ? 0 : 1));
    // A sequence value is not given back by a rollback. A post refused after this line, or a save
    // that fails later, leaves a gap in the codes, and the next attempt takes a new one.
    CampoNF("nfcod").SetValue(RetornaValorSQL(QStringLiteral("select nextval ('nf_nfcod_seq')")));
    if (tipo == QLatin1String("DC")) {
        Validar::EditPreenchidoMaiorQueZero(
            DBEdit23, QStringLiteral("Informe o numero da nota de devolução."));
        Validar::EditPreenchido(DBEdit24, QStringLiteral("Informe a serie da nota de devolução."));
        Validar::EditPreenchidoMaiorQueZero(DBEdit25,
                                            QStringLiteral("Informe o motivo de devolução."));
    }
    // Built after the last header field has been assigned, so that the statement covers the
    // derived columns as well.
    MontaSQLGravacao(DsNF, QStringLiteral("nf"), QStringLiteral("nfcod"));
    // Posting puts the typed key among the pending updates, which is what CompletaNFE looks for
    // before it fills in the rest of the row.
    if (QueryNFE->Active() && (QueryNFE->State() == dsInsert || QueryNFE->State() == dsEdit))
        QueryNFE->Post();
}

void TFormNF::PerguntaItensPendentes()
{
    if (!QueryNFI->Active())
        return;
    TControlesDesligados desligados(QueryNFI);
    // ConfirmaItemPendente takes no argument and works on the current row, so the loop has to move
    // the query itself. The first item refused ends the save.
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        if (!ConfirmaItemPendente())
            Abort();
}

// Posting the header runs its checks (QueryNFBeforePost); a refusal leaves the entry in
// insert state with everything typed.
void TFormNF::PostaCabecalho()
{
    // Cleared first so that each attempt to save runs the full checks, even after an earlier
    // attempt had passed them.
    cabecalhoValidado_ = false;
    custosItens_.clear();
    if (QueryNF->State() == dsInsert || QueryNF->State() == dsEdit)
        QueryNF->Post();
    // Reached only when the post raised nothing. A header that was neither being inserted nor
    // edited is not posted and still counts as validated.
    cabecalhoValidado_ = true;
}

// Has to follow PostaCabecalho, because the post at its end counts on cabecalhoValidado_ being
// set, and has to precede CompletaNFE, which copies the number and series. Entries with a
// TipoEmissao other than 0 keep what was typed.
void TFormNF::NumeraNotaPropria()
{
    if (opnf_.TipoEmissao != 0)
        return;
    auto s = AbreConsultaSQL(QStringLiteral("select numero,serie from f_seqnf(:0,:1)"),
                             VarArrayOf({Sessao.CodigoEmpresa, CampoNF("nfopnfcod").AsInteger()}));
    const int numero = s->FieldByName(QStringLiteral("numero")).AsInteger();
    // A number of zero or less stops the save before the header is touched.
    if (numero <= 0)
        throw Exception(QStringLiteral("Layout de impressão não informado na operação."));
    QueryNF->Edit();
    CampoNF("nfnum").SetAsInteger(numero);
    CampoNF("nfserie").SetAsString(s->FieldByName(QStringLiteral("serie")).AsString());
    QueryNF->Post();
}

// Makes the header agree with the items of an adjustment entry: both totals become the sum of
// nfivl. It neither opens the row for editing nor posts it, so the header must already be in
// insert or edit state, and a later post has to take the values in.
void TFormNF::PreparaNotaAjuste()
{
    const QDateTime agora = DataHoraServidor();
    CampoNF("nfserie").SetAsString(QStringLiteral("AJ"));
    CampoNF("nfdtemi").SetAsDateTime(agora);
    CampoNF("nfdtsai").SetAsDateTime(agora);
    double soma = 0;
    {
        TControlesDesligados desligados(QueryNFI);
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
            soma += QueryNFI->FieldByName(QStringLiteral("nfivl")).AsFloat();
    }
    CampoNF("nfvlpro").SetAsFloat(soma);
    CampoNF("nfvl").SetAsFloat(soma);
    // The taxes and expenses become an explicit zero, not null; in particular the header then has
    // no freight or insurance of its own to spread over the items.
    for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                          "nfvlseguro", "nfvloutrasdesp", "nfvlipi", "nfvldesc"})
        CampoNF(c).SetAsFloat(0);
}

void TFormNF::CompletaNFE()
{
    // Without a pending change there is no NF-e row to complete, and the entry is saved without
    // one.
    if (!QueryNFE->Active() || !QueryNFE->UpdatesPending() || QueryNFE->IsEmpty())
        return;
    TControlesDesligados desligados(QueryNFE);
    QueryNFE->First();
    QueryNFE->Edit();
    auto nfe = [this](const char *nome) -> TField & {
        return QueryNFE->FieldByName(QString::fromLatin1(nome));
    };
    // The row repeats the header's code, number and series, so this must wait until the header has
    // its final values. An own issue copied before NumeraNotaPropria would carry the wrong number.
    nfe("nfenfcod").SetValue(CampoNF("nfcod").Value());
    nfe("nfenfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    nfe("nfenfnum").SetValue(CampoNF("nfnum").Value());
    nfe("nfenfserie").SetValue(CampoNF("nfserie").Value());
    nfe("nfenfparcod").SetValue(CampoNF("nfparcod").Value());
    nfe("nfecadhorario").SetValue(CampoNF("nfcadhorario").Value());
    nfe("nfecadusuparcod").SetValue(CampoNF("nfcadusuparcod").Value());
    // Entries with nftipoemissao "T" are marked as authorised at once; for the others nfesituacao
    // stays untouched.
    if (CampoNF("nftipoemissao").AsString() == QLatin1String("T"))
        nfe("nfesituacao").SetAsString(QStringLiteral("AUTORIZADO"));
    // Built while the row is still being edited and holds all the values assigned above.
    MontaComandosGravacao(DsNFE, QStringLiteral("nfe"), QStringLiteral("nfenfcod"));
    QueryNFE->Post();
}

// The header, items, other documents and NF-e row; the payable's title and instalments were
// applied by GeraContasPagar and are only committed with the others.
void TFormNF::AplicaAtualizacoes()
{
    // The statement is made here, with all items final, because it names just the columns they
    // fill; a column filled later would not be saved.
    if (QueryNFI->UpdatesPending()) {
        TControlesDesligados desligados(QueryNFI);
        DefineInsercaoLinhas(QueryNFI, QStringLiteral("nfi"));
    }
    // The header goes first, so that the rows carrying its code find it in the database.
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFOD, QueryNFE, QueryDoc, QueryCDE, QueryDocs})
        if (q->Active() && q->UpdatesPending())
            q->ApplyUpdates();
}

// Meant for after the database commit: it forgets the pending changes, and a cache cleared earlier
// could not be sent again if the commit failed. QueryCPR and QueryCPRPg are included although
// AplicaAtualizacoes does not apply them.
void TFormNF::ConfirmaCaches()
{
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFOD, QueryNFE, QueryCPR, QueryCPRPg, QueryDoc,
                      QueryCDE, QueryDocs})
        if (q->Active())
            q->CommitUpdates();
    // The next header post is for another save and has to go through the checks again.
    cabecalhoValidado_ = false;
}

void TFormNF::CarregaObservacao()
{
    // Cleared before the code is tested, so that a new entry does not show the observation of the
    // one before.
    Mnfobs->SetText(QString());
    observacaoCarregada_.clear();
    const int nfcod = CampoNF("nfcod").AsInteger();
    if (nfcod <= 0)
        return;
    Mnfobs->SetText(RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod)
                        .AsString());
    // Read back from the memo, not taken from the database, so that GravaObservacao compares like
    // with like and a line break changed by the control does not pass for an edit.
    observacaoCarregada_ = Mnfobs->Text();
}

void TFormNF::GravaObservacao()
{
    const QString texto = Mnfobs->Text();
    if (texto == observacaoCarregada_)
        return;
    // Goes straight to the table, outside the caches. A new entry's header must therefore have
    // been applied already, or the update would match no row.
    ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1 "),
               VarArrayOf({texto, CampoNF("nfcod").Value()}));
    // Updated only after the statement has succeeded; if it raises, the text still counts as
    // changed.
    observacaoCarregada_ = texto;
}

// With the deferred update on, only customer returns are updated at save; the others wait for
// the entry-update screen.
void TFormNF::ExecutaAtualizacaoEntrada()
{
    const int operacao = CampoNF("nfopnfcod").AsInteger();
    const QString tipo =
        RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where opnfcod =:0"), operacao)
            .AsString();
    // With the deferred update on, type "DC" goes on and any other type stops here; with it off,
    // all types go on.
    if (ModeloConfig::UsaAtualizacaoEntrada() && tipo != QLatin1String("DC"))
        return;
    TServicoAtualizacaoEntrada servico;
    servico.AdicionarNota(CampoNF("nfcod").AsInteger(), CampoNF("nfnum").AsInteger(), tipo,
                          operacao, CampoNF("nfparcod").AsInteger(), CampoNF("nfserie").AsString());
    servico.Executar(true, true);
}

void TFormNF::LancaEntradaCega()
{
    // The setting belongs to the company in session, and any value other than "S" skips the step.
    // The header must have its code by now.
    if (RetornaValorSQL(QStringLiteral("select confusaentradacega from conf where confempparcod "
                                       "=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S"))
        TServicoLancarEntradaCega(CampoNF("nfcod").AsInteger()).Executar();
}

// After the commit: the captured file as it was read, under its key; the capture is done with
// whatever happens.
void TFormNF::GravaXMLEntrada()
{
    if (xmlCapturado_.Vazio())
        return;
    // Copied and cleared before the file is archived, so that if archiving raises, the old capture
    // cannot be stored again with the next entry.
    const TXMLCapturado xml = xmlCapturado_;
    xmlCapturado_ = TXMLCapturado();
    captura_.reset();
    ArquivaXMLEntrada(xml);
}

void TFormNF::FormClose(QObject *sender, TCloseAction &action)
{
    // A file captured for an entry that was never saved is dropped with the form and not kept for
    // a later one.
    xmlCapturado_ = TXMLCapturado();
    FechaFormularioDataSet(this, QueryNF);
    for (TQuery *q : {QueryNFE, QueryCPR, QueryCPRPg, QueryNFI})
        q->Close();
    TFormBase::FormClose(sender, action);
}

// The entry's earlier suggestions go inside the transaction: a failed save keeps them.
void TFormNF::RemoveSugestoesPreco()
{
    TServicoLancarSugestaoPreco servico(CampoNF("nfcod").AsInteger());
}

void TFormNF::AtualizaDetalheDevolucao()
{
    // The select is there to run the database function; the value it returns is discarded.
    // Operations of other types have no return detail to refresh.
    if (opnf_.TipoOperacao == QLatin1String("DC"))
        RetornaValorSQL(QStringLiteral("select f_atualizar_nfidet(:0)"), CampoNF("nfcod").Value());
}
