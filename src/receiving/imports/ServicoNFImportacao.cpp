/*
 * Keeps an import invoice from first insertion to deletion, working on the cached datasets of the
 * shared data module. Gravar is the centre: it checks the caches, then inside one transaction
 * draws the number, locks the stock rows and gathers the writes of header, items, stock, other
 * documents and payables in one command batch. The helper steps depend on that order, since items
 * and titles copy the number that NumeraNota puts in the header. The caches are marked as saved
 * only after the commit, so a failed save leaves them pending and can be tried again.
 */
#include "receiving/imports/ServicoNFImportacao.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "receiving/ConferenciasEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/EstoqueItemEntrada.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "receiving/ServicoSugestaoPreco.h"
#include "receiving/TituloPagarEntrada.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/TiposNotaEntrada.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <set>

namespace {

// A dataset walked with its controls off, its position kept.
struct TPercursoItens
{
    // The bookmark is taken before the controls are switched off, and the destructor puts both
    // back even when the walk ends by an exception.
    explicit TPercursoItens(TDataSet *d) : dados(d), marca(d->Bookmark())
    {
        dados->DisableControls();
    }
    ~TPercursoItens()
    {
        // The marked row may no longer exist, for instance in an empty dataset, so the position is
        // restored only if the bookmark still holds. This happens before the controls come back
        // on, so they show the original row and not the last one walked.
        if (dados->BookmarkValid(marca))
            dados->GotoBookmark(marca);
        dados->EnableControls();
    }
    // A copy would enable the controls a second time for a single disable.
    TPercursoItens(const TPercursoItens &) = delete;
    TPercursoItens &operator=(const TPercursoItens &) = delete;
    TDataSet *dados;
    TBookmark marca;
};

bool EhStatusGerencial(const QString &status)
{
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

} // namespace

TServicoNFImportacao::TServicoNFImportacao(const QString &versao, TDMImportacao *dm)
    : Versao(versao), DM(dm)
{
}

// Insert needs an open dataset, so a closed header is first opened with code 0; one that is
// already open is used as it stands.
void TServicoNFImportacao::Novo()
{
    if (!DM->QNF->Active())
        entrada::AbreComParametros(DM->QNF, {0});
    DM->QNF->Insert();
}

// The number is drawn only when the invoice is saved, so a number above 0 marks a saved invoice,
// which is closed to editing. Zero or null still lets it through.
void TServicoNFImportacao::Alterar()
{
    if (DM->QNF->FieldByName(QStringLiteral("nfnum")).AsInteger() > 0)
        throw Exception(QStringLiteral("Não é possível alterar essa Nota Fiscal"));
    DM->QNF->Edit();
}

// Returns the user's most recent unfinished entry in the company, or 0 when there is none. "is
// distinct from" also accepts a null status, which a plain "<>" would drop.
int TServicoNFImportacao::NotaPendente(int empresa, int usuario)
{
    return RetornaValorSQL(QStringLiteral("select nfcod from nf join opnf on opnfcod = "
                                          "nfopnfcod and opnfnat = 'E' where nfempparcod = :0 "
                                          "and nfnum = 0 and nftipoemissao = 'P' and nfsta is "
                                          "distinct from 'EX' and nfcadusuparcod = :1 order by "
                                          "nfcadhorario desc limit 1"),
                           VarArrayOf({empresa, usuario}))
        .AsInteger();
}

void TServicoNFImportacao::ExcluiNotaPendente(int nfcod)
{
    TEscopoTransacao transacao;
    // Locks the row and confirms that it still has no number. If it was saved or deleted since it
    // was found, the method leaves without touching anything.
    if (!ExisteRegistroSQL(QStringLiteral("select nfcod from nf where nfcod = :0 and nfnum = 0 "
                                          "for update"),
                           nfcod))
        return;
    // Items and nfe rows go before the header they point to.
    for (const char *sql :
         {"delete from nfi where nfinfcod = :0", "delete from nfe where nfenfcod = :0",
          "delete from nf where nfcod = :0"})
        ExecutaSQL(QString::fromLatin1(sql), nfcod);
    transacao.Confirmar();
}

// Returns true only when the invoice was deleted. A refusal is shown as a warning and answered
// with false, so the caller needs no handler for it.
bool TServicoNFImportacao::Excluir()
{
    TQuery *nf = DM->QNF;
    const int nfcod = nf->FieldByName(QStringLiteral("nfcod")).AsInteger();
    bool excluida = false;
    // EAbort is caught first and passed on, because it is a silent stop and the general handler
    // after it would show it as a message.
    try {
        TServicoExclusaoEntrada::ExcluiNota(nfcod, Sessao.CodigoUsuario, Versao,
                                            TServicoExclusaoEntrada::TRegrasExclusao::Importacao());
        excluida = true;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    // Opened again by the same code, so that the header shows what the database holds after the
    // deletion. After a refusal the dataset is left alone.
    if (excluida) {
        nf->Close();
        entrada::AbreComParametros(nf, {nfcod});
    }
    return excluida;
}

// Needs the header and items open in the data module. All the checks come before the transaction,
// so a refusal costs no number and holds no lock.
void TServicoNFImportacao::Gravar(int conta, int centroCusto)
{
    TQuery *nf = DM->QNF;
    const RegistroOpnf &opnf = DM->Opnf;
    const auto campo = [nf](const char *nome) -> TField & {
        return nf->FieldByName(QString::fromLatin1(nome));
    };
    // The save's moment is the server's, as the new invoice's defaults are.
    const QDateTime agora = DataHoraServidor();
    // A save that failed inside its transaction left the header posted in its cache.
    if (nf->State() == dsBrowse)
        nf->Edit();
    VerificaCamposObrigatorios();
    // Checked before ValidaParcelas, which compares the sum of the instalments and needs the
    // dataset open with rows in it.
    if (opnf.GeraConta && (!DM->QCPRPg->Active() || DM->QCPRPg->IsEmpty()))
        throw Exception(QStringLiteral("Informe as condições de pagamento."));
    ValidaDatas(agora);
    ValidaVolumes();
    ValidaDespesasNaoRateadas();
    if (opnf.GeraConta)
        ValidaParcelas();
    // Must stay ahead of ZeraTotaisAjuste: the typed header is compared with the items here, and
    // an adjustment then overwrites most of those totals.
    ValidaTotais();
    ValidaFrete();
    const QString tipo = opnf.TipoOperacao;
    if (tipo == QLatin1String("AJ"))
        ZeraTotaisAjuste();
    // For a return of type "DC", nfsupparcod is looked up from the rca of the header on each save,
    // replacing what the field held.
    if (tipo == QLatin1String("DC"))
        campo("nfsupparcod")
            .SetValue(RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where "
                                                     "rcaparcod = :0"),
                                      campo("nfrcaparcod").AsInteger()));
    campo("nftipoemissao").SetAsString(TipoEmissaoParaCodigo(tePropria));

    try {
        TEscopoTransacao transacao(this);
        // The program's lock order: the returned invoice, the number's sequence, the stock rows.
        if (tipo == QLatin1String("DC") && campo("nfdevolnfcod").AsInteger() > 0)
            ExecutaSQL(QStringLiteral("select nfcod from nf where nfcod = :0 for update"),
                       campo("nfdevolnfcod").AsInteger());
        // Posts the header with its number. It has to precede AddUpdatesTo, or the batch would
        // carry the header without it, and PreparaItens, which copies number and series to the
        // items.
        NumeraNota();
        const std::vector<int> produtos = ProdutosItens();
        const int empresa = campo("nfempparcod").AsInteger();
        TravaEstoqueProdutos(empresa, produtos);
        // From here on the steps put their writes in this batch, while lookups still go straight
        // to the database. A lookup therefore does not see what is queued, which is why the order
        // of the steps matters.
        TCommandBatch lote(dbvux());
        nf->AddUpdatesTo(lote);
        // The suggestions read the stock row's costs before this entry's.
        PreparaItens(lote);
        LancaEstoque(lote, agora);
        // Queued after PreparaItens has posted its edits, so that the item rows carry their keys,
        // costs and suggested values.
        DM->QNFI->AddUpdatesTo(lote);
        LancaOutrosDocumentos(lote, agora);
        DM->GravaNFe(&lote);
        LancaContasPagar(lote, conta, centroCusto, agora);
        // Adds this return to the credit already on the returned invoice: 100.00 there plus a
        // return of 50.00 gives 150.00, and a null credit starts from 0. The sum is made in the
        // update itself, not from a value read earlier.
        if (tipo == QLatin1String("DC"))
            lote.Add(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) + "
                                    "cast(:0 as numeric(15,2)) where nfcod = :1"),
                     VarArrayOf({campo("nfvl").AsFloat(), campo("nfdevolnfcod").AsInteger()}));
        if (!produtos.empty())
            lote.Add(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
                     VarArrayOf({Variant(empresa), ListaInteirosSQL(produtos)}));
        // Sends the queued writes. A constraint broken by any of them surfaces here, still ahead
        // of Confirmar.
        lote.Execute();
        transacao.Confirmar();
    } catch (const EDatabaseError &e) {
        // Another invoice of the company took the same declaration file meanwhile.
        if (e.ConstraintName() != QLatin1String("nf_arquivoxml_key"))
            throw;
        // By now the transaction scope has been left, so this lookup does not run inside the
        // failed transaction, where PostgreSQL would reject it.
        const QString arquivo = campo("nfarquivoxml").AsString();
        throw Exception(MensagemArquivoUtilizado(
            arquivo, RetornaValorSQL(QStringLiteral("select nfnum from nf where nfempparcod = :0 "
                                                    "and nfarquivoxml = :1 and nfsta <> 'EX'"),
                                     VarArrayOf({campo("nfempparcod").AsInteger(), arquivo}))
                         .AsString()));
    }
    // Only after the commit: marking the caches earlier would make them forget changes that a
    // failed commit had not stored.
    ConfirmaCaches();
    DM->QNFAfterScroll();
}

// The leading "::" picks the global function; without it the name would resolve to this method.
void TServicoNFImportacao::VerificaCamposObrigatorios()
{
    ::VerificaCamposObrigatorios(*DM->DsNF);
}

// Takes the moment from Gravar, so both dates are measured against the server's clock and not the
// workstation's.
void TServicoNFImportacao::ValidaDatas(const QDateTime &agora)
{
    const TField &emissao = DM->QNF->FieldByName(QStringLiteral("nfdtemi"));
    const TField &saida = DM->QNF->FieldByName(QStringLiteral("nfdtsai"));
    // A missing exit date is refused with the same text as one before the issue. Equal moments
    // pass.
    if (saida.IsNull() || saida.AsDateTime() < emissao.AsDateTime())
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    // Tested before the exit date so that the message names the cause: with both dates set to
    // tomorrow, the user is told about the issue date.
    if (emissao.AsDateTime() > agora)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida.AsDateTime() > agora)
        throw Exception(QStringLiteral("A data de saída não pode ser posterior à data atual."));
}

void TServicoNFImportacao::ValidaVolumes()
{
    TQuery *nf = DM->QNF;
    Validar::CampoPreenchido(nf->FieldByName(QStringLiteral("nfvol")),
                             QStringLiteral("Informe a Qtde do volume"));
    Validar::CampoTextoPreenchido(nf->FieldByName(QStringLiteral("nfespecievolume")),
                                  QStringLiteral("Informe a espécie do volume"));
    Validar::CampoTextoPreenchido(nf->FieldByName(QStringLiteral("nfnumeracaovolume")),
                                  QStringLiteral("Informe a numeração do volume"));
}

// The items' non-apportioned expenses are checked against the sum of the other documents, so both
// lists must be loaded.
void TServicoNFImportacao::ValidaDespesasNaoRateadas()
{
    entrada::ConfereDespesasNaoRateadas(*DM->QNFI,
                                        entrada::SomaDespesasOutrosDocumentos(DM->QNFOD));
}

void TServicoNFImportacao::ValidaParcelas()
{
    entrada::ConfereTotalParcelas(DM->QCPRPg,
                                  DM->QNF->FieldByName(QStringLiteral("nfvl")).AsFloat());
}

void TServicoNFImportacao::ValidaTotais()
{
    // Each pair is a header total and the item column summed against it: items of 60.00 and 40.00
    // call for nfvlpro 100.00. The difference returned brings its own message and field, and the
    // exception carries the field so that the screen can point to it. A new total is covered by
    // adding its pair.
    if (const auto diferenca = entrada::DiferencaCabecalhoItens(*DM->QNF, *DM->QNFI,
                                                                {{"nfvlpro", "nfivl"},
                                                                 {"nfbcicms", "nfibcicms"},
                                                                 {"nfvlicms", "nfivlicms"},
                                                                 {"nfbcicmsst", "nfibcicmsst"},
                                                                 {"nfvlicmsst", "nfivlicmsst"},
                                                                 {"nfvlfrete", "nfivlfrete"},
                                                                 {"nfvlseguro", "nfivlseguro"},
                                                                 {"nfvldesc", "nfivldesc"},
                                                                 {"nfvlipi", "nfivlipi"},
                                                                 {"nfvlisento", "nfivlisento"}}))
        throw TExcecaoDataSet(diferenca->Mensagem, true, diferenca->Campo);
}

void TServicoNFImportacao::ValidaFrete()
{
    // Freight is demanded only when the status is "G" or "GC", the freight type is "F" and no
    // freight document is listed. Failing one of these, the method leaves without reading the
    // configuration.
    if (!EhStatusGerencial(DM->Opnf.Status) ||
        DM->QNF->FieldByName(QStringLiteral("nftipofrete")).AsString() != QLatin1String("F") ||
        entrada::ExisteConhecimentoFrete(DM->QNFOD))
        return;
    // The demand is a choice of the logged company: a value other than "S", or no configuration
    // row, lets the save go on.
    if (RetornaValorSQL(QStringLiteral("select conf_critica_tfrete from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S"))
        throw Exception(QStringLiteral("Lance a despesa com o frete!"));
}

// Called with the header already in edit state and its checks done. An adjustment keeps only the
// value of its goods, so typed dates, taxes, freight and discount are replaced in the header; the
// items are not changed.
void TServicoNFImportacao::ZeraTotaisAjuste()
{
    TQuery *nf = DM->QNF;
    const auto campo = [nf](const char *nome) -> TField & {
        return nf->FieldByName(QString::fromLatin1(nome));
    };
    campo("nfdtemi").SetAsDateTime(DataHoraServidor());
    campo("nfdtsai").SetValue(campo("nfdtemi").Value());
    for (const char *c : {"nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                          "nfvlseguro", "nfvloutrasdesp", "nfvlipi", "nfvldesc"})
        campo(c).SetAsFloat(0);
    double soma = 0;
    {
        // The inner block ends the walk, and so restores the item position, before the header
        // totals are written.
        TPercursoItens percurso(DM->QNFI);
        for (DM->QNFI->First(); !DM->QNFI->Eof(); DM->QNFI->Next())
            soma += DM->QNFI->FieldByName(QStringLiteral("nfivl")).AsFloat();
    }
    // Both totals get the plain sum of the items: 10.50 and 4.50 give 15.00 as product value and
    // as invoice value.
    campo("nfvlpro").SetAsFloat(soma);
    campo("nfvl").SetAsFloat(soma);
}

// The number and series of the operation's own numbering, drawn under the sequence's row lock
// inside the save's transaction (undone with it); then the header posted with its rules.
void TServicoNFImportacao::NumeraNota()
{
    TQuery *nf = DM->QNF;
    const auto campo = [nf](const char *nome) -> TField & {
        return nf->FieldByName(QString::fromLatin1(nome));
    };
    auto seq = AbreConsultaSQL(
        QStringLiteral("select numero,serie from f_seqnf(:0,:1)"),
        VarArrayOf({campo("nfempparcod").AsInteger(), campo("nfopnfcod").AsInteger()}));
    const int numero = seq->FieldByName(QStringLiteral("numero")).AsInteger();
    // No usable number means that the operation has no numbering set up. Raising here abandons the
    // save before anything is queued.
    if (numero <= 0)
        throw Exception(QStringLiteral("Layout de impressão não informado na operação."));
    campo("nfnum").SetAsInteger(numero);
    campo("nfserie").SetAsString(seq->FieldByName(QStringLiteral("serie")).AsString());
    // A base without tax is not kept: base 200.00 with ICMS 0 is stored as base 0. PreparaItens
    // applies the same rule to each item.
    if (campo("nfvlicms").AsFloat() <= 0)
        campo("nfbcicms").SetAsFloat(0);
    // Posts to the cache only; the row reaches the database with the batch.
    nf->Post();
}

std::vector<int> TServicoNFImportacao::ProdutosItens() const
{
    // The set drops repeats and sorts: items of products 10, 7 and 10 give 7 and 10. Gravar passes
    // this order to the stock lock, so saves that share products take their rows in the same
    // sequence.
    std::set<int> produtos;
    TPercursoItens percurso(DM->QNFI);
    for (DM->QNFI->First(); !DM->QNFI->Eof(); DM->QNFI->Next())
        produtos.insert(DM->QNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger());
    return std::vector<int>(produtos.begin(), produtos.end());
}

// Each item keyed by the header, costed (its purchase cost the line's value, its real cost the
// accounting cost of the line) and given the sale value suggested per package; its price
// suggestion goes to `lote`.
void TServicoNFImportacao::PreparaItens(TCommandBatch &lote)
{
    TQuery *nf = DM->QNF;
    TQuery *itens = DM->QNFI;
    const int nfcod = nf->FieldByName(QStringLiteral("nfcod")).AsInteger();
    // Loaded once for the supplier and all the products, then handed to each item's calculation.
    // ProdutosItens walks the same dataset, and its walk is over before the one below begins.
    const TTaxasCustoFornecedor taxas(nf->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                                      ProdutosItens());
    TPercursoItens percurso(itens);
    int posicao = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++posicao;
        const auto item = [itens](const char *nome) -> TField & {
            return itens->FieldByName(QString::fromLatin1(nome));
        };
        itens->Edit();
        // The keys come from the posted header, so nfnum and nfserie are already the ones drawn
        // for this save.
        for (const auto &[i, n] : {std::pair{"nfinfcod", "nfcod"},
                                   {"nfinfnum", "nfnum"},
                                   {"nfinfserie", "nfserie"},
                                   {"nfinfempparcod", "nfempparcod"},
                                   {"nfinfparcod", "nfparcod"}})
            item(i).SetValue(nf->FieldByName(QString::fromLatin1(n)).Value());
        // An item that already has a sequence keeps it; one without takes its place in the walk,
        // so an unnumbered third row becomes 3.
        if (item("nfiseq").AsInteger() <= 0)
            item("nfiseq").SetAsInteger(posicao);
        const int produto = item("nfiprocod").AsInteger();
        item("nficustocompra").SetAsFloat(item("nfivl").AsFloat());
        Variant real;
        // The calculation gets the datasets' sources and works on the row the walk stands on, so
        // the item must be current and its purchase cost already set.
        CalculaCustoEntradaItem(DM->DsNF, DM->DsNFI, nfcod, produto, QChar('R'), 0, real,
                                item("nfiuvecod").AsInteger(), &taxas);
        item("nficustoreal").SetAsFloat(real.AsFloat());
        // The real cost per package, as the other entry screens store it.
        const double qtde = item("nfiqtde").AsFloat();
        // Rounded to four decimals: a real cost of 100.00 over 3 packages gives 33.3333. A zero
        // quantity gives 0 instead of a division by zero.
        item("nfivlvensug").SetAsFloat(qtde != 0 ? RoundTo(real.AsFloat() / qtde, -4) : 0);
        if (item("nfivlicms").AsFloat() <= 0)
            item("nfibcicms").SetAsFloat(0);
        itens->Post();
        // The price suggestion works per unit, not per package: 3 packages of 12 are 36 units, so
        // a cost of 100.00 goes in as about 2.7778, not rounded here. Zero units give a cost of 0.
        const double unidades = item("nfiuvemult").AsFloat() * qtde;
        TServicoLancarSugestaoPreco::InsereSugestao(nfcod, item("nfiseq").AsInteger(), produto,
                                                    item("nfiuvecod").AsInteger(),
                                                    unidades != 0 ? real.AsFloat() / unidades : 0,
                                                    item("nfinfempparcod").AsInteger(), &lote);
    }
}

void TServicoNFImportacao::LancaEstoque(TCommandBatch &lote, const QDateTime &agora)
{
    const RegistroOpnf &opnf = DM->Opnf;
    // An operation of type "EF" moves no stock; its items are still saved by Gravar.
    if (opnf.TipoOperacao == QLatin1String("EF"))
        return;
    // Built from the header after numbering, so the movements carry the final number, and shared
    // by all the items.
    entrada::TEntradaEstoque entrada =
        entrada::EntradaEstoqueDaNota(*DM->QNF, opnf, agora.date(), Versao);
    entrada.UltimaEntrada = entrada::TEntradaEstoque::TUltimaEntrada::ComBloqueio;
    entrada.CustosUnitarios = true;
    // A customer return whose reason treats damage puts its goods in the pending stock.
    const bool avaria =
        opnf.TipoOperacao == QLatin1String("DC") &&
        RetornaValorSQL(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id = :0"),
                        DM->QNF->FieldByName(QStringLiteral("nfmotivdevolnfcod")).AsInteger())
                .AsString() == QLatin1String("S");
    TQuery *itens = DM->QNFI;
    TPercursoItens percurso(itens);
    // With damage treated, the whole quantity of the item goes as pending: 5 packages returned are
    // 5 pending. Otherwise the pending part is 0.
    for (itens->First(); !itens->Eof(); itens->Next())
        entrada::LancaEstoqueItemEntrada(
            *itens, entrada, avaria ? itens->FieldByName(QStringLiteral("nfiqtde")).AsFloat() : 0,
            &lote);
}

// The other documents linked to the invoice and numbered in list order; those whose operation
// generates payables get their title.
void TServicoNFImportacao::LancaOutrosDocumentos(TCommandBatch &lote, const QDateTime &agora)
{
    TQuery *od = DM->QNFOD;
    // A list without pending changes is left as it is, which also avoids generating its titles a
    // second time.
    if (!od->Active() || !od->UpdatesPending() || od->IsEmpty())
        return;
    TQuery *nf = DM->QNF;
    const auto cabecalho = [nf](const char *nome) {
        return nf->FieldByName(QString::fromLatin1(nome)).Value();
    };
    {
        TPercursoItens percurso(od);
        int seq = 0;
        for (od->First(); !od->Eof(); od->Next()) {
            const auto campo = [od](const char *nome) -> TField & {
                return od->FieldByName(QString::fromLatin1(nome));
            };
            od->Edit();
            // Renumbered from 1 in list order on each pass, so removed documents leave no gaps.
            campo("nfodseq").SetAsInteger(++seq);
            for (const auto &[c, n] : {std::pair{"nfodnfnum", "nfnum"},
                                       {"nfodnfserie", "nfserie"},
                                       {"nfodnfparcod", "nfparcod"},
                                       {"nfodnfcod", "nfcod"}})
                campo(c).SetValue(cabecalho(n));
            od->Post();
            // The document has an operation of its own, distinct from the invoice's, and that one
            // decides whether a title is due. Without "S" the row is still linked and saved, only
            // without a title.
            if (RetornaValorSQL(QStringLiteral("Select opnfcpr from opnf where opnfcod = :0"),
                                campo("nfodopnfcod").AsInteger())
                    .AsString() != QLatin1String("S"))
                continue;
            // Filled from the current row after its Post, so it sees the new links. The fields set
            // next come from the session and the invoice, not from the document.
            TTituloOutroDocumento titulo = TituloOutroDocumento(*od);
            titulo.Empresa = Sessao.CodigoEmpresa;
            titulo.Usuario = Sessao.CodigoUsuario;
            titulo.Nota = cabecalho("nfcod");
            titulo.NumeroNota = campo("nfodnfnum").AsString();
            titulo.Lancamento = Variant(cabecalho("nfcadhorario").AsDateTime().date());
            titulo.Horario = agora;
            LancaTituloOutroDocumento(titulo, &lote);
        }
    }
    // Queued once the walk is over and all the rows are posted, so the links and sequence numbers
    // go with them.
    od->AddUpdatesTo(lote);
}

// The invoice's title from the typed instalments (numbered 1..n in their order), one document
// each.
void TServicoNFImportacao::LancaContasPagar(TCommandBatch &lote, int conta, int centroCusto,
                                            const QDateTime &agora)
{
    TQuery *parcelas = DM->QCPRPg;
    // Instalments with no pending change produce no title, so saving again does not duplicate one
    // already recorded.
    if (!DM->Opnf.GeraConta || !parcelas->Active() || !parcelas->UpdatesPending())
        return;
    TQuery *nf = DM->QNF;
    const auto campo = [nf](const char *nome) -> TField & {
        return nf->FieldByName(QString::fromLatin1(nome));
    };
    // The company and user are those of the session; supplier, number, series and dates come from
    // the header, which must be numbered by now.
    TTituloPagarEntrada titulo;
    titulo.Empresa = Sessao.CodigoEmpresa;
    titulo.Fornecedor = campo("nfparcod").AsInteger();
    titulo.Usuario = Sessao.CodigoUsuario;
    titulo.Nota = campo("nfcod").AsInteger();
    titulo.Numero = campo("nfnum").AsInteger();
    titulo.Serie = campo("nfserie").AsString();
    titulo.Emissao = campo("nfdtemi").AsDateTime().date();
    titulo.Lancamento = campo("nfcadhorario").AsDateTime();
    titulo.Horario = agora;
    titulo.Conta = conta;
    titulo.CentroCusto = centroCusto;
    titulo.CentroCustoDocumentos = true;
    titulo.ObservacaoDocumento =
        QStringLiteral("Lancamento automatico ref despesas entrada mercadoria");
    {
        TPercursoItens percurso(parcelas);
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            const auto parcela = [parcelas](const char *nome) -> TField & {
                return parcelas->FieldByName(QString::fromLatin1(nome));
            };
            // The values are positional: type code, amount, due date. The list keeps the dataset's
            // order, which decides the number of each instalment.
            titulo.Parcelas << TTituloPagarEntrada::TParcela{
                parcela("cprpgtccod").AsInteger(), parcela("cprpgv").AsFloat(),
                parcela("cprpgdvenc").AsDateTime().date()};
        }
    }
    LancaTituloPagarEntrada(titulo, &lote);
}

void TServicoNFImportacao::ConfirmaCaches()
{
    // The batch wrote the rows, not the datasets, so these still hold their changes as pending.
    // Without CommitUpdates the next save would queue the same rows again. Datasets that were
    // never opened are skipped.
    for (TQuery *q : {DM->QNF, DM->QNFE, DM->QNFI, DM->QNFOD, DM->QCPR, DM->QCPRPg, DM->QueryDoc,
                      DM->QueryCDE, DM->QueryDocs})
        if (q->Active())
            q->CommitUpdates();
    // Closed after their changes are confirmed, so the documents of this save do not stay loaded
    // for the next one.
    for (TQuery *q : {DM->QueryDoc, DM->QueryCDE, DM->QueryDocs})
        q->Close();
}

QString TServicoNFImportacao::MensagemArquivoUtilizado(const QString &arquivo,
                                                       const QString &numero)
{
    return QStringLiteral("O arquivo: \"") + arquivo +
           QStringLiteral("\" já foi utilizado na nota fiscal número: ") + numero;
}
