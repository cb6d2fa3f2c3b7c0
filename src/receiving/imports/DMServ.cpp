/*
 * Stores a service bill with its items, raises the payable title for it, and deletes bill and
 * title together. TDMServ holds header and items in cached datasets, and moving the header reopens
 * the items. GravaContaServico sums the items into the header and posts it, which runs the checks
 * and draws the code; only then does a transaction write header, items, observation and title.
 * Deletion works straight on the tables under row locks and changes statuses instead of removing
 * rows. Two statuses steer it: a bill in "EX" counts as deleted, and a document that has left "LA"
 * blocks the deletion.
 */
#include "receiving/imports/DMServ.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "receiving/DadosEntrada.h"
#include "registrations/MontagemTela.h"

// Named (not anonymous): the folder is built as one unit.
namespace conta_servico {

// The bill's columns the module writes (servobs goes by a statement of its own).
const QStringList ColunasConta = {QStringLiteral("servcod"),
                                  QStringLiteral("servopnfcod"),
                                  QStringLiteral("servtccod"),
                                  QStringLiteral("servnfnum"),
                                  QStringLiteral("servnfserie"),
                                  QStringLiteral("servmodelo"),
                                  QStringLiteral("servcliparcod"),
                                  QStringLiteral("servempparcod"),
                                  QStringLiteral("servsta"),
                                  QStringLiteral("servnumped"),
                                  QStringLiteral("servvltotal"),
                                  QStringLiteral("servnfsubserie"),
                                  QStringLiteral("servdtemi"),
                                  QStringLiteral("servdtentsai"),
                                  QStringLiteral("servcodconsumo"),
                                  QStringLiteral("servcodtipoligacao"),
                                  QStringLiteral("servcodgrupotensao"),
                                  QStringLiteral("servbcicms"),
                                  QStringLiteral("servvlicms"),
                                  QStringLiteral("servbcicmsst"),
                                  QStringLiteral("servvlicmsst"),
                                  QStringLiteral("servcadusuparcod"),
                                  QStringLiteral("servcadhorario"),
                                  QStringLiteral("servaltusuparcod"),
                                  QStringLiteral("servalthorario")};

// Serves both as the select list and as the columns written. The service's description belongs to
// proserv, so the query adds it separately and it is not written.
const QStringList ColunasItem = {
    QStringLiteral("serviservempparcod"),   QStringLiteral("serviservcod"),
    QStringLiteral("serviproservcod"),      QStringLiteral("serviqtde"),
    QStringLiteral("servivltotal"),         QStringLiteral("serviobs"),
    QStringLiteral("servicfopcod"),         QStringLiteral("servicstcod"),
    QStringLiteral("servialiqicms"),        QStringLiteral("servibcicms"),
    QStringLiteral("servivlicms"),          QStringLiteral("servialiqicmsst"),
    QStringLiteral("servibcicmsst"),        QStringLiteral("servivlicmsst"),
    QStringLiteral("servicstpiscofinscod"), QStringLiteral("servialiqpis"),
    QStringLiteral("servibcpis"),           QStringLiteral("servivlpis"),
    QStringLiteral("servialiqcofins"),      QStringLiteral("servibccofins"),
    QStringLiteral("servivlcofins")};

// Shared by the early check and by the deletion itself, so the user reads the same text from both.
const QString MensagemFinanceiroAlterado = QStringLiteral(
    "Não é possível excluir essa nota de serviço pois o financeiro já foi alterado.");
const QString MensagemJaExcluida = QStringLiteral("Esse nota de serviço já está excluída.");
// Used by the check before the post and again when the database's unique index refuses the bill.
const QString MensagemContaDuplicada = QStringLiteral("Nota Fiscal já cadastrada.");

// The documents of the bill's title that left "LA" (settled, cancelled …); `trava` locks the
// title's documents.
bool FinanceiroAlterado(int servcod, bool trava)
{
    // "is distinct from" also counts a null status as changed, which "<>" would miss. A bill whose
    // title has no document yields no row and so counts as unchanged.
    return ExisteRegistroSQL(
        QStringLiteral("select 1 from doc join cde on cdedoccod = doccod and "
                       "cdecprpgcprempparcod = docempparcod join cpr on cprcod = "
                       "cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod where "
                       "cprservcod = :0 and docsta is distinct from 'LA'") +
            (trava ? QStringLiteral(" for update of doc") : QString()),
        servcod);
}

// Rounding the finished sum to cents removes the residue of adding doubles; an empty dataset gives
// 0. The cursor is left past the last item, so a caller that cares about the position must restore
// it.
double SomaItens(TDataSet &itens, const char *coluna)
{
    double soma = 0;
    for (itens.First(); !itens.Eof(); itens.Next())
        soma += itens.FieldByName(QString::fromLatin1(coluna)).AsFloat();
    return RoundTo(soma, -2);
}

// A code of 0 or less means that nothing was chosen and is stored as null, not as a reference to a
// row 0.
Variant CodigoOuNulo(int codigo)
{
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

// The bill's payable title: one instalment due on the chosen date, with its document unless
// the company's payables need authorisation (title and instalment "P" then).
void LancaTituloConta(TDataSet &conta, const TGravacaoContaServico &g)
{
    // Hands over the field as a Variant, so an empty header field reaches the statements as null.
    const auto c = [&conta](const char *nome) {
        return conta.FieldByName(QString::fromLatin1(nome)).Value();
    };
    const int empresa = conta.FieldByName(QStringLiteral("servempparcod")).AsInteger();
    // The setting belongs to the bill's company; a value other than "S" means that no
    // authorisation is needed.
    const bool autorizacao =
        RetornaValorSQL(QStringLiteral("select confusaautorizacaocpag from conf where "
                                       "confempparcod = :0"),
                        empresa)
            .AsString() == QLatin1String("S");
    // Titles are numbered by one sequence per company, documents by a common one: company 3 uses
    // seq_cpr3. Both numbers and the server's time come from a single query, so the rows written
    // below share one instant.
    auto chaves = AbreConsultaSQL(
        QStringLiteral("select nextval(cast(:0 as regclass)), nextval('seq_doc'), now()"),
        QStringLiteral("seq_cpr") + QString::number(empresa));
    const int titulo = chaves->Fields(0).AsInteger();
    const int documento = chaves->Fields(1).AsInteger();
    const Variant agora = chaves->Fields(2).Value();
    // The chosen day at midnight, used as due date in both the instalment and the document.
    const Variant vencimento(QDateTime(g.Vencimento, QTime(0, 0)));
    const QString numero = conta.FieldByName(QStringLiteral("servnfnum")).AsString();
    // Two parameters are used twice: :2 puts the supplier in cprparcod and cprdevparcod, and :4
    // puts the emission date in cprdemi and cprdlan. cprservcod is the link back to the bill, by
    // which the save sees that a title exists and the deletion finds it.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprprev, cprdemi, cprdlan, cprvt, cpr_conta_id, "
                              "cpr_cc_id, cprobs, cprfunparcod, cprdevparcod, cpr_cart_codigo, "
                              "cpr_notafiscal, cprservcod, cprsta) values (:0, :1, 'CPF', :2, "
                              ":3, 'N', :4, :4, :5, :6, :7, null, :8, :2, 1, :9, :10, :11)"),
               VarArrayOf({empresa, titulo, c("servcliparcod"), c("servnfnum"), c("servdtemi"),
                           c("servvltotal"), CodigoOuNulo(g.Conta), CodigoOuNulo(g.CentroCusto),
                           Sessao.CodigoUsuario, numero, c("servcod"),
                           QString::fromLatin1(autorizacao ? "P" : "A")}));
    // The instalment's first due date is the chosen one, as the document's.
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgdvenc, cprpgtccod, cprpgsta, cprpg_d_lanc, "
                              "cprpg_d_competencia, cprpgdvenco) values (:0, :1, 1, :2, :3, :4, "
                              ":5, :6, :7, :3)"),
               VarArrayOf({empresa, titulo, c("servvltotal"), vencimento, c("servtccod"),
                           QString::fromLatin1(autorizacao ? "P" : "E"), c("servdtemi"), agora}));
    // Title and instalment exist at this point. With authorisation pending no document is written,
    // so FinanceiroAlterado finds nothing to object to for such a bill.
    if (autorizacao)
        return;
    // Points to the rows just inserted: Conta is the title's number and Parcela the instalment 1.
    TDocumentoParcela doc;
    doc.Empresa = empresa;
    doc.Conta = titulo;
    doc.Parcela = 1;
    doc.Documento = documento;
    doc.DataHistorico = agora;
    // "LA" is the status FinanceiroAlterado accepts as untouched, so a fresh document does not
    // block the deletion. Both due dates start equal, as in the instalment.
    doc.Colunas = {{QStringLiteral("doctipo"), Variant("CPF")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), agora},
                   {QStringLiteral("docdlan"), agora},
                   {QStringLiteral("doc_d_competencia"), agora},
                   {QStringLiteral("docfunparcod"), Sessao.CodigoUsuario},
                   {QStringLiteral("docdvenc"), vencimento},
                   {QStringLiteral("docdvenco"), vencimento},
                   {QStringLiteral("docv"), c("servvltotal")},
                   {QStringLiteral("doctccod"), c("servtccod")},
                   {QStringLiteral("docdevparcod"), c("servcliparcod")},
                   {QStringLiteral("doc_cart_codigo"), 1},
                   {QStringLiteral("doc_notafiscal"), numero},
                   {QStringLiteral("doc_conta_id"), CodigoOuNulo(g.Conta)},
                   {QStringLiteral("doc_cc_id"), CodigoOuNulo(g.CentroCusto)},
                   {QStringLiteral("docdemi"), c("servdtemi")}};
    InsereDocumentoParcela(doc);
}

} // namespace conta_servico

using namespace conta_servico;

// Creates the two datasets with their update statements and sources. The header's columns are
// declared one by one to give them labels and required marks; the items take theirs from the
// query.
TDMServ::TDMServ(QObject *owner) : QObject(owner)
{
    // A bill in "EX" is filtered out, so opening one gives an empty header.
    QServ = entrada::NovaQuery(this, QStringLiteral("QServ"),
                               QStringLiteral("select ") + ColunasConta.join(QLatin1Char(',')) +
                                   QStringLiteral(" from serv where servcod = :0 and servsta "
                                                  "<> 'EX'"));
    // In the order the checks before a post name them.
    NovosCampos(QServ, 0,
                {{"servopnfcod", ftInteger, 0, "Operação", true},
                 {"servtccod", ftInteger, 0, "Cobrança", true},
                 {"servnfnum", ftInteger, 0, "Numero", true},
                 {"servnfserie", ftString, 2, "Serie", true},
                 {"servmodelo", ftString, 2, "Modelo", true},
                 {"servcod", ftInteger, 0, "Código"},
                 {"servcliparcod", ftInteger, 0, "Fornecedor"},
                 {"servempparcod", ftInteger, 0, "Empresa"},
                 {"servsta", ftString, 2, "Situação"},
                 {"servnumped", ftInteger, 0, "Pedido"},
                 {"servvltotal", ftFloat, 0, "Valor"},
                 {"servnfsubserie", ftString, 10, "Sub-Série"},
                 {"servdtemi", ftDate, 0, "Emissão"},
                 {"servdtentsai", ftDate, 0, "Entrada"},
                 {"servcodconsumo", ftString, 2, "Classe de Consumo"},
                 {"servcodtipoligacao", ftInteger, 0, "Tipo de Ligação"},
                 {"servcodgrupotensao", ftString, 2, "Grupo de Tensão"},
                 {"servbcicms", ftFloat, 0, "Base ICMS"},
                 {"servvlicms", ftFloat, 0, "Valor ICMS"},
                 {"servbcicmsst", ftFloat, 0, "Base ICMS ST"},
                 {"servvlicmsst", ftFloat, 0, "Valor ICMS ST"},
                 {"servcadusuparcod", ftInteger, 0, "Usuário"},
                 {"servcadhorario", ftDateTime, 0, "Inclusão"},
                 {"servaltusuparcod", ftInteger, 0, "Usuário"},
                 {"servalthorario", ftDateTime, 0, "Alteração"}});
    // The money fields share one display format; it affects what is shown, not the stored value.
    for (const char *valor :
         {"servvltotal", "servbcicms", "servvlicms", "servbcicmsst", "servvlicmsst"})
        QServ->FieldByName(QString::fromLatin1(valor)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    UsServ = entrada::NovaAtualizacao(this, QServ, QStringLiteral("UsServ"), QStringLiteral("serv"),
                                      ColunasConta, {QStringLiteral("servcod")});
    DsServ = entrada::NovaFonte(this, QStringLiteral("DsServ"), QServ);
    // New bills get their defaults, each post runs the checks, and each move of the header brings
    // its items along.
    QServ->OnNewRecord = [this](TDataSet &) { QServNewRecord(); };
    QServ->BeforePost = [this](TDataSet &) { QServBeforePost(); };
    QServ->AfterScroll = [this](TDataSet &) { AbreItens(); };

    // The join drops an item whose service is missing from proserv. The cast turns the description
    // into text of a bounded length.
    QServI = entrada::NovaQuery(
        this, QStringLiteral("QServI"),
        QStringLiteral("select ") + ColunasItem.join(QLatin1Char(',')) +
            QStringLiteral(",cast(proservdes as varchar(100)) as proservdes from servi join "
                           "proserv on serviproservcod = proservcod where serviservcod = :0 "
                           "order by serviproservcod"));
    // An item is identified by company, bill and service, so a service can stand only once in a
    // bill.
    UsServI = entrada::NovaAtualizacao(
        this, QServI, QStringLiteral("UsServI"), QStringLiteral("servi"), ColunasItem,
        {QStringLiteral("serviservempparcod"), QStringLiteral("serviservcod"),
         QStringLiteral("serviproservcod")});
    DsServI = entrada::NovaFonte(this, QStringLiteral("DsServI"), QServI);
    // Copies the header's keys as they are now. In a new bill the code is still 0, which is why
    // the save hands the items the final one.
    QServI->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("serviservempparcod"))
            .SetValue(QServ->FieldByName(QStringLiteral("servempparcod")).Value());
        d.FieldByName(QStringLiteral("serviservcod"))
            .SetValue(QServ->FieldByName(QStringLiteral("servcod")).Value());
        d.FieldByName(QStringLiteral("serviqtde")).SetAsFloat(1);
    };
}

// Closing first lets the new parameter take effect. A deleted bill finds no row, and the items are
// then opened with code 0.
void TDMServ::AbreConta(int servcod)
{
    QServ->Close();
    QServ->Params().SetValues(VarArrayOf({servcod}));
    QServ->Open();
    AbreItens();
}

void TDMServ::AbreItens()
{
    // Reopening would discard items that are typed but not stored, so it is skipped while the
    // header is in insert or edit. Once the header is back in browse, pending items no longer hold
    // it up.
    if (QServI->UpdatesPending() && QServ->State() != dsBrowse)
        return;
    QServI->Close();
    // Without a header row the code 0 stands in, so the items of the bill shown before do not stay
    // on screen.
    QServI->Params().SetValues(
        VarArrayOf({QServ->Active() && !QServ->IsEmpty()
                        ? QServ->FieldByName(QStringLiteral("servcod")).AsInteger()
                        : 0}));
    QServI->Open();
}

// Sums the items as they stand in the cache, unsaved ones included, and keeps the user's place in
// the grid.
double TDMServ::TotalItens() const
{
    if (!QServI->Active())
        return 0;
    QServI->DisableControls();
    // The current item is remembered by its service code, because SomaItens leaves the cursor past
    // the end. An empty dataset gives an empty Variant and skips the search afterwards.
    const Variant chave = QServI->IsEmpty()
                              ? Variant()
                              : QServI->FieldByName(QStringLiteral("serviproservcod")).Value();
    const double total = SomaItens(*QServI, "servivltotal");
    if (!chave.IsEmpty())
        QServI->Locate(QStringLiteral("serviproservcod"), chave);
    QServI->EnableControls();
    return total;
}

// Code 0 marks a bill that has no number yet; QServBeforePost replaces it. The status stays "AA"
// until GravaContaServico turns it into "FT".
void TDMServ::QServNewRecord()
{
    TDataSet &d = *QServ;
    d.FieldByName(QStringLiteral("servsta")).SetAsString(QStringLiteral("AA"));
    d.FieldByName(QStringLiteral("servcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("servnumped")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("servempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("servvltotal")).SetAsFloat(0);
}

// Checks come first and the numbering last, so a refused bill draws no code. An exception here
// stops the post and leaves the bill in editing.
void TDMServ::QServBeforePost()
{
    TDataSet &d = *QServ;
    // The supplier is not marked as required in the constructor, so the general check below would
    // let it through empty; 0 or less counts as empty too.
    TField &fornecedor = d.FieldByName(QStringLiteral("servcliparcod"));
    if (fornecedor.IsNull() || fornecedor.AsInteger() <= 0)
        throw TExcecaoDataSet(QStringLiteral("Informe o fornecedor."), true, &fornecedor);
    VerificaCamposObrigatorios(*DsServ);
    // Items are required before the header is posted, since the totals and the title's value come
    // from them.
    if (!QServI->Active() || QServI->IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const QString modelo = d.FieldByName(QStringLiteral("servmodelo")).AsString();
    // These two fields are optional for the other models, so they cannot be marked as required in
    // the constructor.
    if (modelo == QLatin1String("06")) {
        if (d.FieldByName(QStringLiteral("servcodtipoligacao")).IsNull())
            throw Exception(QStringLiteral("Informe o Tipo de Ligação"));
        if (d.FieldByName(QStringLiteral("servcodgrupotensao")).AsString().isEmpty())
            throw Exception(QStringLiteral("Informe o Grupo de Tensão"));
    }
    // Company, supplier, model, number and series together must be unique among bills that are not
    // deleted. The bill's own code is left out, so saving it again does not collide with itself; a
    // new one still has 0. Two users saving at the same moment can both pass here, and the unique
    // index then decides in GravaContaServico.
    if (ExisteRegistroSQL(
            QStringLiteral("select 1 from serv where servempparcod = :0 and servcliparcod = :1 "
                           "and servmodelo = :2 and servnfnum = :3 and servnfserie = :4 and "
                           "servsta <> 'EX' and servcod <> :5"),
            VarArrayOf({d.FieldByName(QStringLiteral("servempparcod")).Value(), fornecedor.Value(),
                        modelo, d.FieldByName(QStringLiteral("servnfnum")).Value(),
                        d.FieldByName(QStringLiteral("servnfserie")).Value(),
                        d.FieldByName(QStringLiteral("servcod")).AsInteger()})))
        throw Exception(MensagemContaDuplicada);
    const QDateTime agora = DataHoraServidor();
    // A bill back in editing after a failed save may already have its code. It then keeps it and
    // takes the other branch, so no second number is drawn.
    if (d.State() == dsInsert && d.FieldByName(QStringLiteral("servcod")).AsInteger() <= 0) {
        d.FieldByName(QStringLiteral("servcod"))
            .SetAsInteger(
                RetornaValorSQL(QStringLiteral("Select nextval('serv_servcod_seq')")).AsInteger());
        d.FieldByName(QStringLiteral("servcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("servcadhorario")).SetAsDateTime(agora);
    } else {
        d.FieldByName(QStringLiteral("servaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("servalthorario")).SetAsDateTime(agora);
    }
}

// The caller must have the header in insert or edit; otherwise nothing happens and no error is
// raised.
void GravaContaServico(TDMServ &dm, const TGravacaoContaServico &g)
{
    TQuery &conta = *dm.QServ;
    TQuery &itens = *dm.QServI;
    if (conta.State() != dsInsert && conta.State() != dsEdit)
        return;
    conta.FieldByName(QStringLiteral("servsta")).SetAsString(QStringLiteral("FT"));
    if (itens.Active()) {
        // The sums walk the items five times, so bound controls are switched off meanwhile. The
        // results replace the header's amounts: items of 10.10 and 5.25 make a servvltotal of
        // 15.35.
        itens.DisableControls();
        conta.FieldByName(QStringLiteral("servbcicms")).SetAsFloat(SomaItens(itens, "servibcicms"));
        conta.FieldByName(QStringLiteral("servvlicms")).SetAsFloat(SomaItens(itens, "servivlicms"));
        conta.FieldByName(QStringLiteral("servbcicmsst"))
            .SetAsFloat(SomaItens(itens, "servibcicmsst"));
        conta.FieldByName(QStringLiteral("servvlicmsst"))
            .SetAsFloat(SomaItens(itens, "servivlicmsst"));
        conta.FieldByName(QStringLiteral("servvltotal"))
            .SetAsFloat(SomaItens(itens, "servivltotal"));
        itens.EnableControls();
    }
    // Runs QServBeforePost. It stands outside the try block because a refused check has written
    // nothing that needs undoing and leaves the bill in editing by itself.
    conta.Post();
    // Read after the post, since a new bill gets its code there.
    const int servcod = conta.FieldByName(QStringLiteral("servcod")).AsInteger();
    try {
        // Declared inside the try block, so the scope has already ended when the handler runs;
        // leaving it without Confirmar stores nothing.
        TEscopoTransacao transacao(&dm);
        // The header goes first, so the items find the bill they refer to.
        conta.ApplyUpdates();
        // Receives both code fields, because the items of a new bill were created while its code
        // was still 0.
        AplicaAtualizacoesDetalhe(itens, itens.FieldByName(QStringLiteral("serviservcod")),
                                  conta.FieldByName(QStringLiteral("servcod")));
        // servobs is not among the dataset's columns, so it is written separately, and only when
        // the text differs from the one loaded.
        if (g.Observacao != g.ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"),
                       VarArrayOf({g.Observacao, servcod}));
        // Saving a bill again must not raise a second title. A title that exists already is left
        // as it is, also when the bill's value has changed.
        if (!ExisteRegistroSQL(
                QStringLiteral("select 1 from cpr where cprservcod = :0 and "
                               "cprempparcod = :1"),
                VarArrayOf(
                    {servcod, conta.FieldByName(QStringLiteral("servempparcod")).AsInteger()})))
            LancaTituloConta(conta, g);
        transacao.Confirmar();
    } catch (const Exception &e) {
        // Nothing is stored: the bill stays in the caches, back in editing.
        VoltaEdicaoAposFalha(&conta);
        // Another user may have stored the same bill after the check in QServBeforePost. That
        // index error becomes the message the check would have given; other errors pass on
        // unchanged.
        const auto *banco = dynamic_cast<const EDatabaseError *>(&e);
        if (banco && banco->ConstraintName() == QLatin1String("serv_conta_unica_idx"))
            throw Exception(MensagemContaDuplicada);
        throw;
    }
    // The caches are marked as stored only after the transaction is confirmed. The bill is then
    // read again, so the screen shows what the tables hold.
    conta.CommitUpdates();
    dm.AbreConta(servcod);
}

// An early answer for the user, taken without locks and changing nothing. The situation may change
// before the deletion starts, so ExcluiContaServico asks the same questions again.
void VerificaExclusaoContaServico(int servcod)
{
    // A bill already deleted says so first: its own deletion moved its document off "LA".
    if (RetornaValorSQL(QStringLiteral("select servsta from serv where servcod = :0"), servcod)
            .AsString() == QLatin1String("EX"))
        throw Exception(MensagemJaExcluida);
    if (FinanceiroAlterado(servcod, false))
        throw Exception(MensagemFinanceiroAlterado);
}

// All steps share one transaction: an exception before Confirmar leaves bill, instalments and
// documents as they were.
void ExcluiContaServico(int servcod)
{
    TEscopoTransacao transacao;
    // The program's order: the bill, then its title's instalments, then their documents.
    const Variant situacao = RetornaValorSQL(
        QStringLiteral("select servsta from serv where servcod = :0 for update"), servcod);
    // A bill that does not exist gives null and gets the same message as one already deleted. The
    // row lock makes a second deletion of the same bill wait and then end here.
    if (situacao.IsNull() || situacao.AsString() == QLatin1String("EX"))
        throw Exception(MensagemJaExcluida);
    // A bill may have no title, in which case only its own status changes.
    auto titulo = AbreConsultaSQL(
        QStringLiteral("select cprcod, cprempparcod from cpr where cprservcod = :0"), servcod);
    const bool temTitulo = !titulo->Eof();
    // The order matters to the statements below: index 0 is the title's number and index 1 its
    // company.
    const Variant chaveTitulo =
        temTitulo ? VarArrayOf({titulo->Fields(0).Value(), titulo->Fields(1).Value()}) : Variant();
    // The result is not used; the query serves to lock the instalments. The fixed order makes
    // concurrent calls take the locks in the same sequence.
    if (temTitulo)
        AbreConsultaSQL(QStringLiteral("select 1 from cprpg where cprpgcprcod = :0 and "
                                       "cprpgcprempparcod = :1 order by cprpgcod for update"),
                        chaveTitulo);
    // Asked after the waits for the locks above, so a payment confirmed in the meantime is noticed
    // before anything is changed.
    if (FinanceiroAlterado(servcod, true))
        throw Exception(MensagemFinanceiroAlterado);
    // The row stays in the table; the status alone hides it from QServ and from the duplicate
    // check, so the same number can be registered again.
    ExecutaSQL(QStringLiteral("update serv set servsta = 'EX' where servcod = :0"), servcod);
    if (temTitulo) {
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0 and "
                                  "cprpgcprempparcod = :1"),
                   chaveTitulo);
        // The documents are reached through cde, the table linking them to the title. A title
        // awaiting authorisation has none, and the loop does nothing.
        auto documentos = AbreConsultaSQL(
            QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = :0 and "
                           "cdecprpgcprempparcod = :1 order by cdedoccod"),
            chaveTitulo);
        for (; !documentos->Eof(); documentos->Next()) {
            const Variant documento = documentos->Fields(0).Value();
            // chaveTitulo[1] is the title's company, which together with the code identifies the
            // document.
            ExecutaSQL(QStringLiteral("update doc set docsta = 'EX' where doccod = :0 and "
                                      "docempparcod = :1"),
                       VarArrayOf({documento, chaveTitulo[1]}));
            // Each change of a document's status is recorded in docs with the user and the
            // server's time, in step with the update above.
            ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, "
                                      "docsdocsta, docsd, docsfunparcod) values (:0, :1, 'EX', "
                                      "now(), :2)"),
                       VarArrayOf({chaveTitulo[1], documento, Sessao.CodigoUsuario}));
        }
    }
    // Only here do the new statuses and history rows take effect, all together.
    transacao.Confirmar();
}
