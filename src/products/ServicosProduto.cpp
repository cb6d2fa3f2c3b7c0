/*
 * Carries out the search, insert, edit and save of the product screens on the datasets of the
 * shared DMProduto, and also copies a product to other companies or into a new product. Each save
 * posts and checks the edited rows first, then writes inside one TEscopoTransacao that must be
 * confirmed, and finally runs the product's AfterScroll. New detail rows may carry product code 0
 * until the save gives them the real one. Packagings follow a path of their own: codes are drawn,
 * the rows are applied, and then the barcodes are built in SQL from the stored codes.
 */
#include "products/ServicosProduto.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "products/DMProduto.h"

namespace {

// Returns the dataset's own field, so setting a value through it changes the current row.
TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QLatin1String(nome));
}

// The search of the three product screens: products with a stock row in the current company,
// one line each with its principal packaging, barcode and supplier code.
bool PesquisaProduto(TDMProduto *dm)
{
    // The inner join with est limits the list to the current company, and the one with marcas
    // leaves out products without a matching brand. The left joins keep products that have no
    // principal packaging or supplier. The company is an integer put straight into the text,
    // leaving :0 for the description typed.
    const QString sql =
        QStringLiteral("select procod,prodes as descricao,uvedes as Embalagem,       marcasdes "
                       "as Marca,proref as Ref,       proncm as NCM, fpecodproforn as "
                       "Cod_Fornecedor, uvecodbar as Cod_Barras from pro      join est    on "
                       "estprocod    = procod      join marcas on promarcascod = marcascod      "
                       "left join uve on uveprocod = procod and                       uvetipo = "
                       "'P'             left join fpe on fpeprocod = procod                      "
                       "     and fpeempparcod = estempparcod                       and fpetipo = "
                       "'P'        where estempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" and ") +
        QStringLiteral("      prodes like :0 ") + QStringLiteral("order by prodes");
    return PesquisaRegistro(sql, dm->DsPro, &Campo(dm->QPro, "prodes"), true);
}

// Detail rows without a product take the product's code, then the detail's updates are applied
// (cleared once the transaction commits).
void AplicaDetalhe(TDMProduto *dm, TQuery *detalhe, const char *ligacao)
{
    // A closed detail, or one without changes, is skipped, so a save can pass its details here
    // without knowing which were touched.
    if (!detalhe->Active() || !detalhe->UpdatesPending())
        return;
    AplicaAtualizacoesDetalhe(*detalhe, Campo(detalhe, ligacao), Campo(dm->QPro, "procod"));
}

} // namespace

// ---- TServicoProdutoBase ----

void TServicoProdutoBase::GerarCodigosEmbalagem()
{
    TQuery *q = DMProduto->QUVE;
    // With nothing pending the method ends here, and ApplyUpdates is not called either.
    if (!q->UpdatesPending())
        return;
    const int procod = Campo(DMProduto->QPro, "procod").AsInteger();
    // The filter is lifted because a new row hidden by it would otherwise be applied without a
    // code. Its former state is kept so the screen shows the same rows afterwards.
    const bool filtrado = q->Filtered();
    q->DisableControls();
    q->SetFiltered(false);
    try {
        q->First();
        while (!q->Eof()) {
            // A code below 1 marks a new packaging, which receives a sequence number and the
            // product's code together. Rows that have a code are passed over, so running this
            // twice does not renumber them.
            if (Campo(q, "uvecod").AsInteger() < 1) {
                q->Edit();
                Campo(q, "uvecod")
                    .SetValue(RetornaValorSQL(QStringLiteral("select nextval('uve_uvecod_seq') ")));
                Campo(q, "uveprocod").SetAsInteger(procod);
                q->Post();
            }
            q->Next();
        }
    } catch (...) {
        // Restores the filter and the controls before passing the error on; otherwise the screen
        // would stay frozen and show rows of the other kind.
        q->SetFiltered(filtrado);
        q->EnableControls();
        throw;
    }
    q->SetFiltered(filtrado);
    q->EnableControls();
    // Runs after the loop, when each new row has its code and product.
    q->ApplyUpdates();
}

void TServicoProdutoBase::GerarCodigosBarras()
{
    // Generated only when the company asks for automatic barcodes. The seed holds five digits
    // of each code: a product or packaging code above 99999 would be cut (lpad truncates) and
    // give another packaging's barcode, so such a packaging keeps its empty barcode.
    if (RetornaValorSQL(QStringLiteral("select confgerarcodbarauto from conf where "
                                       "confempparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() != QLatin1String("S"))
        return;
    // Product 123 with packaging 4567 gives the seed "0012304567". Just empty barcodes are filled,
    // but the update is not tied to the product being saved: packagings of other products that
    // meet the conditions receive one too. It reads the uve table, so packagings must have been
    // applied before it runs.
    ExecutaSQL(QStringLiteral(
        "update uve set uvecodbar = codbar from (      select procod as a_procod,uvecod as "
        "a_uvecod,f_gerar_codbar(lpad(cast(procod as text),5,'0')||lpad(cast(uvecod as "
        "text),5,'0'),'EAN13') as codbar      from pro join uve on procod=uveprocod       "
        "where procod < 100000 and uvecod < 100000 ) as u    "
        "where (uvecodbar is null or uvecodbar='')       and uveprocod=a_procod and "
        "uvecod=a_uvecod "));
}

// ---- TServicoCRUDProduto ----

bool TServicoCRUDProduto::Buscar()
{
    // A search that returns false ends here and leaves the current filters as they were. Otherwise
    // the screen is narrowed to the principal packaging and supplier.
    if (!PesquisaProduto(DMProduto))
        return false;
    DMProduto->FiltrarEmbalagemPrincipal();
    DMProduto->FiltrarFornecedorPrincipal();
    return true;
}

void TServicoCRUDProduto::Incluir()
{
    TDMProduto *dm = DMProduto;
    // An insert needs an open dataset, so on a fresh screen the product is opened with code 0
    // first.
    if (!dm->QPro->Active())
        dm->AbrirProduto(0);
    dm->QPro->Insert();
    // A stock row already being edited is kept. Otherwise the dataset is opened if needed, with
    // product 0 and the current company, and a row is inserted.
    if (!dm->QEst->Active() || !dm->QEst->EmEdicao()) {
        if (!dm->QEst->Active()) {
            dm->QEst->Params()[0].SetValue(Variant(0));
            dm->QEst->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
            dm->QEst->Open();
        }
        dm->QEst->Insert();
    }
    if (!dm->QUVE->Active())
        dm->ReabrirDetalhe(dm->QUVE);
    // Packaging and supplier also start with a blank row, since the save demands at least one of
    // each.
    dm->QUVE->Insert();
    if (!dm->QFPE->Active())
        dm->FiltrarFornecedorPrincipal();
    dm->QFPE->Insert();
}

void TServicoCRUDProduto::Alterar()
{
    TDMProduto *dm = DMProduto;
    dm->QPro->Edit();
    // A product that lacks a packaging or supplier gets a blank row to fill in; otherwise the
    // current row goes into edit.
    for (TQuery *q : {dm->QUVE, dm->QFPE}) {
        if (q->IsEmpty())
            q->Insert();
        else
            q->Edit();
    }
}

void TServicoCRUDProduto::Gravar()
{
    TDMProduto *dm = DMProduto;
    // 1-4. The checks before anything is posted.
    const bool principal =
        (dm->QUVE->EmEdicao() && Campo(dm->QUVE, "uvetipo").AsString() == QLatin1String("P")) ||
        !dm->QUVE
             ->Lookup(QStringLiteral("uvetipo"), Variant(QStringLiteral("P")),
                      QStringLiteral("uvetipo"))
             .IsNull();
    // The row still in edit is looked at as well as those the Lookup finds, so a principal
    // packaging typed just now counts before it is posted.
    if (!principal)
        throw Exception(QStringLiteral("É necessário pelo menos uma embalagem principal."));
    // A supplier row in edit already counts as one, so the test for an empty list applies when
    // none is being edited.
    if (!dm->QFPE->EmEdicao())
        Validar::DataSetComRegistros(*dm->QFPE,
                                     QStringLiteral("Informe pelo menos um fornecedor para este "
                                                    "produto."));
    // The barcode and required-field checks come before the posts, so a refusal leaves the rows in
    // edit for the user to correct.
    dm->ValidarCodigosBarras();
    VerificaCamposObrigatorios(*dm->DsUVE);
    VerificaCamposObrigatorios(*dm->DsFPE);
    for (TQuery *q : {dm->QUVE, dm->QFPE})
        if (q->EmEdicao())
            q->Post();

    // 5. The product (its rules run, a new code is drawn, the stock row follows).
    if (dm->QPro->EmEdicao())
        dm->QPro->Post();

    // 6. One transaction for every write, other companies included.
    {
        // An exception before Confirmar leaves the scope unconfirmed, which keeps the steps below
        // together as one unit.
        TEscopoTransacao transacao(this);
        // The product goes first because the details take its code and refer to its row.
        dm->QPro->ApplyUpdates();
        AplicaDetalhe(dm, dm->QCB, "cbprocod");
        AplicaDetalhe(dm, dm->QEst, "estprocod");
        AplicaDetalhe(dm, dm->QFPE, "fpeprocod");
        AplicaDetalhe(dm, dm->QProCorte, "procorteprincprocod");
        AplicaDetalhe(dm, dm->QProConversao, "proconvertprocod");
        // Packagings skip AplicaDetalhe because new ones need a code of their own besides the
        // product's. This must precede the barcodes, which are built from that code as stored.
        GerarCodigosEmbalagem();
        GerarCodigosBarras();
        // Comes last, since it copies from the stock and supplier datasets and needs the product
        // in place.
        TServicoProdutoEmpresa(dm, Sessao.CodigoEmpresa).ReplicarParaEmpresas();
        transacao.Confirmar();
    }
    // 7, 8. The caches are clean; the screen reloads the product as saved.
    dm->QPro->CommitUpdates();
    // QUVE was applied by GerarCodigosEmbalagem and not through AplicaDetalhe, so its cache has to
    // be cleared here.
    dm->QUVE->CommitUpdates();
    if (dm->QPro->AfterScroll)
        dm->QPro->AfterScroll(*dm->QPro);
}

// ---- alternative packagings and suppliers ----

bool TServicoCRUDProdutoUVE::Buscar()
{
    if (!PesquisaProduto(DMProduto))
        return false;
    DMProduto->FiltrarEmbalagemAlternativa();
    return true;
}

void TServicoCRUDProdutoUVE::Alterar()
{
    DMProduto->QPro->Edit();
}

void TServicoCRUDProdutoUVE::Gravar()
{
    TDMProduto *dm = DMProduto;
    // Posted before the check, unlike in the main product save, so a packaging typed just now
    // counts towards the one that is required.
    if (dm->QUVE->EmEdicao())
        dm->QUVE->Post();
    Validar::DataSetComRegistros(*dm->QUVE,
                                 QStringLiteral("Informe a(s) embalagem(s) Alternativas deste "
                                                "produto."));
    dm->ValidarCodigosBarras();
    VerificaCamposObrigatorios(*dm->DsUVE);
    // Checks only: the product row itself is not written here.
    if (dm->QPro->EmEdicao())
        dm->QPro->Post();
    {
        // Writes packagings and barcodes; suppliers, stock and the other companies are not touched
        // by this save.
        TEscopoTransacao transacao(this);
        GerarCodigosEmbalagem();
        GerarCodigosBarras();
        transacao.Confirmar();
    }
    // Done after the transaction is confirmed: clearing the cache earlier would lose the pending
    // rows if the write failed.
    dm->QUVE->CommitUpdates();
    if (dm->QPro->AfterScroll)
        dm->QPro->AfterScroll(*dm->QPro);
}

bool TServicoCRUDProdutoFPE::Buscar()
{
    if (!PesquisaProduto(DMProduto))
        return false;
    DMProduto->FiltrarFornecedorAlternativo();
    return true;
}

void TServicoCRUDProdutoFPE::Alterar()
{
    DMProduto->QPro->Edit();
}

void TServicoCRUDProdutoFPE::Gravar()
{
    TDMProduto *dm = DMProduto;
    // The row in edit is posted first so that the check below counts it.
    if (dm->QFPE->EmEdicao())
        dm->QFPE->Post();
    Validar::DataSetComRegistros(*dm->QFPE,
                                 QStringLiteral("Informe o(s) fornecedor(s) Alternativo(s) deste "
                                                "produto."));
    VerificaCamposObrigatorios(*dm->DsFPE);
    if (dm->QPro->EmEdicao())
        dm->QPro->Post();
    {
        TEscopoTransacao transacao(this);
        // The supplier detail is the one thing written. No CommitUpdates follows, because
        // AplicaDetalhe already arranges for the cache to be cleared.
        AplicaDetalhe(dm, dm->QFPE, "fpeprocod");
        transacao.Confirmar();
    }
    if (dm->QPro->AfterScroll)
        dm->QPro->AfterScroll(*dm->QPro);
}

// ---- TServicoProdutoEmpresa ----

void TServicoProdutoEmpresa::ReplicarParaEmpresas()
{
    // The source company is left out, as its rows have just been saved.
    std::unique_ptr<TQuery> empresas = AbreConsultaSQL(
        QStringLiteral("select empparcod from emp where empparcod <> :0 order by empparcod"),
        Variant(empresa_));
    for (empresas->First(); !empresas->Eof(); empresas->Next()) {
        const int empresa = empresas->Fields(0).AsInteger();
        ReplicarEstoque(empresa);
        ReplicarFornecedores(empresa);
    }
}

void TServicoProdutoEmpresa::ReplicarEstoque(int empresa)
{
    TQuery *est = dm_->QEst;
    const int procod = Campo(dm_->QPro, "procod").AsInteger();
    // A company that already has a stock row keeps it unchanged, so later edits of the product do
    // not overwrite its settings and repeating the copy adds nothing.
    if (ExisteRegistroSQL(QStringLiteral("select estempparcod from est where estempparcod = :0 "
                                         "and estprocod =:1 limit 1 "),
                          VarArrayOf({empresa, procod})))
        return;
    // Classification, availability and shelf address are copied; quantities and costs are not
    // listed and stay at whatever the table gives a new row. The order must match the column list
    // of the insert: the company is :0 and these 15 are :1 to :15.
    static const char *const colunas[] = {
        "estprocod",      "estappcod", "estcecod",     "estdispven",       "estdispfv",
        "estforalinha",   "estgenero", "estrenasem",   "estclassiffiscal", "estendresumido",
        "estenddeposito", "estendrua", "estendpredio", "estendnivel",      "estendapto"};
    QList<Variant> valores{Variant(empresa)};
    // The product code comes from QPro, not from the stock row; the other values are copied as
    // they are.
    for (const char *c : colunas)
        valores << (QLatin1String(c) == QLatin1String("estprocod") ? Variant(procod)
                                                                   : Campo(est, c).Value());
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estappcod, estcecod, "
                              "estdispven, estdispfv, estforalinha, estgenero, estrenasem, "
                              "estclassiffiscal, estendresumido, estenddeposito, estendrua, "
                              "estendpredio, estendnivel, estendapto) values (:0, :1, :2, :3, "
                              ":4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15)"),
               VarArrayOf(valores));
}

void TServicoProdutoEmpresa::ReplicarFornecedores(int empresa)
{
    TQuery *fpe = dm_->QFPE;
    const int procod = Campo(dm_->QPro, "procod").AsInteger();
    // One supplier row is enough to skip the company: lists are not merged, so a supplier added
    // later does not reach a company that already has some.
    if (ExisteRegistroSQL(QStringLiteral("select fpeempparcod from fpe where fpeempparcod = :0 "
                                         "and fpeprocod =:1 limit 1"),
                          VarArrayOf({empresa, procod})))
        return;
    // The loop moves the cursor, so the user's row is remembered and returned to afterwards.
    // Controls are disabled meanwhile to keep the screen from following each step.
    const TBookmark marca = fpe->Bookmark();
    fpe->DisableControls();
    for (fpe->First(); !fpe->Eof(); fpe->Next())
        ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod,fpeprocod,fpeforparcod,fpetipo,"
                                  "fpemult,fpecodproforn) values (:0,:1,:2,:3,:4,:5)"),
                   VarArrayOf({empresa, procod, Campo(fpe, "fpeforparcod").Value(),
                               Campo(fpe, "fpetipo").Value(), Campo(fpe, "fpemult").Value(),
                               Campo(fpe, "fpecodproforn").Value()}));
    if (fpe->BookmarkValid(marca))
        fpe->GotoBookmark(marca);
    fpe->EnableControls();
}

// ---- TServicoDuplicarProduto ----

TServicoDuplicarProduto::TServicoDuplicarProduto(TDMProduto *dm)
    : dm_(dm)
    , codigoOrigem_(Campo(dm->QPro, "procod").AsInteger())
    , familiaOrigem_(Campo(dm->QPro, "profamcod").AsInteger())
{
}

// The source code was read in the constructor, so the object must be created while QPro still
// stands on the product to copy. By the time this runs, QPro may already be on the new row.
void TServicoDuplicarProduto::Duplicar()
{
    const Variant chave = VarArrayOf({Sessao.CodigoEmpresa, codigoOrigem_});
    // The source suppliers are read from the database into a query of their own, because QFPE is
    // closed and emptied just below.
    std::unique_ptr<TQuery> fornecedores = AbreConsultaSQL(
        QStringLiteral("select * from fpe where fpeempparcod = :0 and fpeprocod = :1"), chave);
    // The copy's supplier list holds the copies only, and they are not the source's rows: the
    // product column stays 0 so the save gives them the new product's code.
    TQuery *fpe = dm_->QFPE;
    fpe->Close();
    fpe->Params()[0].SetValue(Variant(0));
    fpe->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
    fpe->Open();
    for (fornecedores->First(); !fornecedores->Eof(); fornecedores->Next()) {
        // Three source suppliers become three pending rows with product 0, which AplicaDetalhe
        // fills in at the save.
        fpe->Append();
        for (const char *c :
             {"fpeempparcod", "fpeforparcod", "fpecodproforn", "fpetipo", "fpemult", "fpeqtmaster"})
            Campo(fpe, c).SetValue(Campo(fornecedores.get(), c).Value());
        Campo(fpe, "fpeprocod").SetAsInteger(0);
        fpe->Post();
    }

    std::unique_ptr<TQuery> origem = AbreConsultaSQL(
        QStringLiteral("select * from est where estempparcod = :0 and estprocod = :1"), chave);
    TQuery *est = dm_->QEst;
    // Without a source stock row the suppliers are still copied and the current stock row is left
    // as it is.
    if (origem->IsEmpty())
        return;
    if (!est->EmEdicao())
        est->Edit();
    for (const char *c : {"estempparcod", "estappcod", "estcecod"})
        Campo(est, c).SetValue(Campo(origem.get(), c).Value());
    // Zero marks the row as having no product yet; the save replaces it through the link field
    // estprocod.
    Campo(est, "estprocod").SetAsInteger(0);
    // The copy is a different product with no goods of its own, so the source's quantities and
    // reorder levels are not carried over.
    for (const char *c : {"estqtde", "estqtdecont", "estqtdebloq", "estqtderes", "estqtdediverg",
                          "estqtdepend", "estqtdecompra", "estqtdemin", "estqtdepontoped"})
        Campo(est, c).SetAsFloat(0);
    // Sales, location and tax settings follow the source. Amounts of the last entry, such as
    // estvlnfultentr, are not in the list and are not copied. The row stays in edit, to be posted
    // by the caller.
    for (const char *c : {"estdispven",         "estdispfv",        "estforalinha",
                          "estgenero",          "estrenasem",       "estclassiffiscal",
                          "estendrua",          "estendpredio",     "estendnivel",
                          "estendapto",         "estenddeposito",   "estendresumido",
                          "estvlpautaicms",     "estvlpautast",     "estvlpautaicmsncontrib",
                          "estcstpiscofinscod", "estvlpautapis",    "estvlpautacofins",
                          "estnatreceita",      "estcstipicod",     "estaliqipi",
                          "estvlpautaipi",      "estaprovcredicms", "estcalcdebcred"})
        Campo(est, c).SetValue(Campo(origem.get(), c).Value());
}
