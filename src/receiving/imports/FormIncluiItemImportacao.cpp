/*
 * Gathers and checks the data of one imported item in a dialog, and adapts the invoice and
 * proposal data modules to the single owner interface it reads. Leaving the product code drives
 * most of the filling: the product is searched, its packaging filled, and then the codes come
 * either from the owner's item that already has that product or from an earlier entry. OK runs the
 * checks and sets Confirmado; nothing is written to the owner's dataset, though its cursor may
 * move. The last declaration is kept outside the dialog, in importacao::UltimaDeclaracao, so that
 * it outlives each instance.
 */
#include "receiving/imports/FormIncluiItemImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "registrations/MontagemTela.h"

#include <QVBoxLayout>

namespace {

// The fiscal code edits with their lookups.
struct TCodigoFiscal
{
    // Must equal the object name given in MontaTela and start with "Edit", since RetornaSQLLookup
    // derives the button's name from it.
    const char *Editor;
    TEditorPesquisaNF Pesquisa;
};
// A further fiscal code needs a row here as well as its edit and button in MontaTela and its
// lookup in FormCreate.
constexpr TCodigoFiscal CodigosFiscais[] = {{"EditCST", TEditorPesquisaNF::CST},
                                            {"EditCFOP", TEditorPesquisaNF::CFOP},
                                            {"EditCSTIPI", TEditorPesquisaNF::CSTIPI},
                                            {"EditCSTPisCofins", TEditorPesquisaNF::CSTPisCofins}};

} // namespace

// --- Owners ----------------------------------------------------------------------------------

int TDonoNFImportacao::Empresa() const
{
    // Read from the header at each call rather than stored, so the dialog sees the company as it
    // stands at that moment.
    return dados_.QNF->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
}

int TDonoNFImportacao::Fornecedor() const
{
    return dados_.QNF->FieldByName(QStringLiteral("nfparcod")).AsInteger();
}

TDataSet *TDonoNFImportacao::Itens() const
{
    // The live dataset of the screen, not a copy: a Locate made by the dialog moves the cursor
    // that the screen shows. It may be closed, which callers have to test.
    return dados_.QNFI;
}

QString TDonoNFImportacao::StatusOperacao() const
{
    // Together with the type, this narrows the search for the earlier entry in
    // PreencheUltimaEntrada.
    return dados_.Opnf.Status;
}

QString TDonoNFImportacao::TipoOperacao() const
{
    return dados_.Opnf.TipoOperacao;
}

int TDonoPropImportacao::Empresa() const
{
    // The proposal keeps the same header data under its own column prefix, "pi" instead of "nf".
    return dados_.QPI->FieldByName(QStringLiteral("piempparcod")).AsInteger();
}

int TDonoPropImportacao::Fornecedor() const
{
    return dados_.QPI->FieldByName(QStringLiteral("piparcod")).AsInteger();
}

TDataSet *TDonoPropImportacao::Itens() const
{
    return dados_.QPII;
}

// --- The dialog ------------------------------------------------------------------------------

TFormIncluiItemImportacao::TFormIncluiItemImportacao(const TDonoItemImportacao &dono,
                                                     QWidget *parent)
    : TForm(parent), dono_(dono)
{
    setObjectName(QStringLiteral("FormIncluiItemImportacao"));
    SetCaption(QStringLiteral("INCLUIR ITEM IMPORTADO [v17.06.06.01]"));
    SetKeyPreview(true);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Builds the controls before the events are assigned, as FormCreate attaches lookups to them.
    // Nothing called from this constructor may use ColunaItem: it is pure virtual and the derived
    // part does not exist yet. `dono` is kept by reference, so it must outlive the dialog.
    MontaTela();
    OnCreate = {this, &TFormIncluiItemImportacao::FormCreate};
    OnKeyDown = {this, &TFormIncluiItemImportacao::FormKeyDown};
    OnKeyPress = {this, &TFormIncluiItemImportacao::FormKeyPress};
}

TFormIncluiItemImportacao::~TFormIncluiItemImportacao() = default;

void TFormIncluiItemImportacao::MontaTela()
{
    using entrada::NovoEdit;
    using entrada::Rotulo;
    auto *v = new QVBoxLayout(this);
    EditProCod = NovoEdit(this, "EditProCod", 70);
    bbPro = NovoBotaoLista(this, "bbPro", QStringLiteral("Listagem de Produtos"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbseta = new TSpeedButton(this);
    bbseta->setObjectName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    EditProDes = NovaDescricao(this, "EditProDes");
    EditUveDes = NovaDescricao(this, "EditUveDes");
    EditUN = NovaDescricao(this, "EditUN");
    // These two edits are hidden and in no layout, yet they carry data: the packaging code in
    // EditUveCod is required by ConfereCampos and is part of the earlier-entry search.
    EditUveCod = NovoEdit(this, "EditUveCod");
    EditProRef = NovoEdit(this, "EditProRef");
    EditUveCod->setVisible(false);
    EditProRef->setVisible(false);
    EditMult = NovoEdit(this, "EditMult", 60);
    // A starting multiplier of 1 already meets the greater-than-zero check, so the user changes it
    // only when needed.
    EditMult->SetText(QStringLiteral("1"));
    EditCFOP = NovoEdit(this, "EditCFOP", 60);
    EditCFOP->SetMaxLength(4);
    bbCFOP = NovoBotaoLista(this, "bbCFOP", QStringLiteral("Listagem de CFOP"));
    EditCST = NovoEdit(this, "EditCST", 50);
    EditCST->SetMaxLength(3);
    bbCST = NovoBotaoLista(this, "bbCST", QStringLiteral("Listagem de CST"));
    EditCSTIPI = NovoEdit(this, "EditCSTIPI", 50);
    EditCSTIPI->SetMaxLength(3);
    bbCSTIPI = NovoBotaoLista(this, "bbCSTIPI", QStringLiteral("Listagem de CST de IPI"));
    EditCSTPisCofins = NovoEdit(this, "EditCSTPisCofins", 50);
    EditCSTPisCofins->SetMaxLength(3);
    bbCSTPisCofins =
        NovoBotaoLista(this, "bbCSTPisCofins", QStringLiteral("Listagem de CST de PIS/COFINS"));
    v->addLayout(LinhaControles(
        {Rotulo(this, QStringLiteral("Produto")), EditProCod, bbPro, bbseta, EditProDes}));
    v->addLayout(LinhaControles({Rotulo(this, QStringLiteral("Embalagem")), EditUveDes, EditUN,
                                 Rotulo(this, QStringLiteral("Mult.")), EditMult}));
    v->addLayout(LinhaControles({Rotulo(this, QStringLiteral("CFOP")), EditCFOP, bbCFOP,
                                 Rotulo(this, QStringLiteral("CST")), EditCST, bbCST,
                                 Rotulo(this, QStringLiteral("CST IPI")), EditCSTIPI, bbCSTIPI,
                                 Rotulo(this, QStringLiteral("CST PIS/COFINS")), EditCSTPisCofins,
                                 bbCSTPisCofins}));
    auto *di = new TGroupBox(QStringLiteral("Declaração de Importação"), this);
    di->setObjectName(QStringLiteral("GroupDI"));
    EditDICodExport = NovoEdit(di, "EditDICodExport", 120);
    auto *desembaraco = new TGroupBox(QStringLiteral("Desembaraço Aduaneiro"), di);
    desembaraco->setObjectName(QStringLiteral("GroupDesembaraco"));
    cbDIUF = importacao::NovoComboUF(desembaraco);
    EditDILocal = NovoEdit(desembaraco, "EditDILocal", 160);
    EditDIDtDesemb = new TMaskEdit(desembaraco);
    EditDIDtDesemb->setObjectName(QStringLiteral("EditDIDtDesemb"));
    // The 1 in the mask keeps the slashes in the text, which matches the dd/MM/yyyy form that
    // ProdutoJaInserido writes into this edit.
    EditDIDtDesemb->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    desembaraco->setLayout(
        LinhaControles({Rotulo(desembaraco, QStringLiteral("UF")), cbDIUF,
                        Rotulo(desembaraco, QStringLiteral("Local")), EditDILocal,
                        Rotulo(desembaraco, QStringLiteral("Data")), EditDIDtDesemb}));
    auto *dil = new QVBoxLayout(di);
    dil->addLayout(LinhaControles({Rotulo(di, QStringLiteral("Cod. Export.")), EditDICodExport}));
    dil->addWidget(desembaraco);
    v->addWidget(di);
    bbImprExtPro = new TBitBtn(QStringLiteral("&OK"), this);
    bbImprExtPro->setObjectName(QStringLiteral("bbImprExtPro"));
    bbCancelar = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancelar->setObjectName(QStringLiteral("bbCancelar"));
    v->addLayout(LinhaControles({bbImprExtPro, bbCancelar}));
    // Only prepared here; it is opened by PreencheUltimaEntrada once product and packaging are
    // known.
    QueryNFIUE = entrada::NovaQuery(this, QStringLiteral("QueryNFIUE"),
                                    TServicoEntradaNF::SQLUltimaEntrada());

    bbImprExtPro->OnClick = {this, &TFormIncluiItemImportacao::bbImprExtProClick};
    bbCancelar->OnClick = {this, &TFormIncluiItemImportacao::bbCancelarClick};
    bbPro->OnClick = {this, &TFormIncluiItemImportacao::bbProClick};
    bbseta->OnClick = {this, &TFormIncluiItemImportacao::bbsetaClick};
    // The product code has no TCriadorLookup, unlike the fiscal codes; these four handlers do its
    // lookup, with the search itself made on exit.
    EditProCod->OnEnter = {this, &TFormIncluiItemImportacao::EditProCodEnter};
    EditProCod->OnChange = {this, &TFormIncluiItemImportacao::EditProCodChange};
    EditProCod->OnKeyPress = {this, &TFormIncluiItemImportacao::EditProCodKeyPress};
    EditProCod->OnExit = {this, &TFormIncluiItemImportacao::EditProCodExit};
}

void TFormIncluiItemImportacao::FormCreate(QObject *)
{
    Confirmado = false;
    // One callback serves the four lookups; RetornaSQLLookup tells them apart by the sender's
    // object name.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditCST, {}, bbCST, sql);
    TCriadorLookup::Create(EditCFOP, {}, bbCFOP, sql);
    TCriadorLookup::Create(EditCSTIPI, {}, bbCSTIPI, sql);
    TCriadorLookup::Create(EditCSTPisCofins, {}, bbCSTPisCofins, sql);
    for (QWidget *w :
         std::initializer_list<QWidget *>{EditDICodExport, EditDILocal, EditDIDtDesemb, EditMult})
        TCompCtrl::Cria(w)->AceitarMaiusculas();
}

// Matches either the edit or its button: for "EditCST", mid(4) leaves "CST" and so "bbCST". Names
// are compared whole, so EditCSTIPI is not taken for EditCST. With a null or unknown sender `sql`
// is left as it came.
void TFormIncluiItemImportacao::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const QString nome = sender ? sender->objectName() : QString();
    for (const TCodigoFiscal &c : CodigosFiscais) {
        const QString editor = QString::fromLatin1(c.Editor);
        if (nome != editor && nome != QLatin1String("bb") + editor.mid(4))
            continue;
        TContextoPesquisaNF ctx;
        // The fiscal code lookups take the session's company, while the product listing below
        // takes the company of the owner's header.
        ctx.Empresa = Sessao.CodigoEmpresa;
        ctx.Parceiro = dono_.Fornecedor();
        // Fixed rather than asked of the owner, because a proposal returns an empty operation
        // type.
        ctx.TipoOperacao = QStringLiteral("IM");
        // Only the CFOP search gets an origin, worked out from the supplier and the company.
        if (c.Pesquisa == TEditorPesquisaNF::CFOP)
            ctx.OrigemCFOP = TServicoEntradaNF::OrigemCFOP(ctx.Parceiro, ctx.Empresa);
        sql = TServicoEntradaNF::RetornaSQLPesquisa(c.Pesquisa, tipo, ctx).SqlComContexto();
        return;
    }
    // The product statement is the same for both kinds; `tipo` plays no part in it.
    if (nome == QLatin1String("EditProCod") || nome == QLatin1String("bbPro"))
        sql = importacao::SQLListagemProdutos(dono_.Empresa(), dono_.Fornecedor());
}

void TFormIncluiItemImportacao::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Closing this way, as with the cancel button, leaves Confirmado false, which is how the
    // caller knows to ignore the edits.
    if (key == VK_ESCAPE)
        Close();
}

void TFormIncluiItemImportacao::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormIncluiItemImportacao::bbCancelarClick(QObject *)
{
    Close();
}

// Each check throws at the first failure, so the order here decides which message the user sees
// when several fields are missing.
void TFormIncluiItemImportacao::ConfereCampos()
{
    Validar::EditPreenchidoMaiorQueZero(EditProCod, QStringLiteral("Informe o Produto"));
    // Tests the hidden code, not the description on screen: the packaging must have come from the
    // search or the listing.
    Validar::EditPreenchidoMaiorQueZero(EditUveCod, QStringLiteral("Informe a Embalagem"));
    Validar::EditPreenchidoMaiorQueZero(EditMult, QStringLiteral("Informe o Multiplicador"));
    Validar::EditPreenchido(EditCST, QStringLiteral("Informe a CST de ICMS"));
    Validar::EditPreenchido(EditCFOP, QStringLiteral("Informe o CFOP"));
    Validar::EditPreenchido(EditCSTIPI, QStringLiteral("Informe a CST de IPI"));
    Validar::EditPreenchido(EditCSTPisCofins, QStringLiteral("Informe a CST de Pis/Cofins"));
    Validar::EditPreenchido(EditDICodExport, QStringLiteral("Informe o Código da Exportação"));
    // An index below zero means no state is selected. The exception carries the combo so that the
    // OK handler can move the focus to it.
    if (cbDIUF->ItemIndex() < 0)
        throw TExcecaoEdit(QStringLiteral("Informe a UF de desembaraço aduaneiro"), true, cbDIUF);
    Validar::EditPreenchido(EditDILocal,
                            QStringLiteral("Informe o Local de desembaraço aduaneiro"));
    Validar::EditPreenchidoMaiorQueZero(EditDIDtDesemb,
                                        QStringLiteral("Informe a Data de desembaraço aduaneiro"));
}

void TFormIncluiItemImportacao::bbImprExtProClick(QObject *)
{
    try {
        ConfereCampos();
    } catch (const TExcecaoEdit &e) {
        // The control may be null, and the focus is moved before the message. Errors that carry no
        // control go to the general handler below; in both cases the dialog stays open for
        // correction.
        if (TControl *c = e.Controle())
            c->SetFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Set only after the checks have passed and before the closing, so the caller finds it ready
    // when the dialog returns.
    Confirmado = true;
    SetModalResult(mrOk);
    Close();
}

void TFormIncluiItemImportacao::bbProClick(QObject *)
{
    QString sql;
    // Passing bbPro is what selects the product statement, since the choice goes by object name.
    RetornaSQLLookup(bbPro, 2, sql);
    MostraListagemSemDataSource({EditProCod, EditUveCod}, true, true, true, sql, {EditProDes});
}

void TFormIncluiItemImportacao::bbsetaClick(QObject *)
{
    // The search mode lives in the caption of bbPro, which BuscaProdutoImportacao passes on to the
    // search; changing that caption elsewhere would change how a typed code is looked up.
    importacao::ProximoModoBusca(bbPro);
}

void TFormIncluiItemImportacao::EditProCodEnter(QObject *sender)
{
    // Entry, change and exit all work on the same two edits, the description and the packaging
    // code; a further dependent edit has to be added to the three handlers.
    RegistraCodigoEntrada(sender, {EditProDes, EditUveCod});
}

void TFormIncluiItemImportacao::EditProCodChange(QObject *sender)
{
    LimpaDescricoesCodigo(sender, {EditProDes, EditUveCod});
}

void TFormIncluiItemImportacao::EditProCodKeyPress(QObject *sender, QChar &key)
{
    importacao::TeclaCodigoProduto(sender, key, bbPro);
}

void TFormIncluiItemImportacao::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Leading zeros and outer spaces do not count as a change: "0012" equals a current code of
    // "12". The search is then skipped, so fiscal codes already typed are not overwritten.
    if (RemoveZerosEsquerda(EditProCod->Text().trimmed()) == CodigoLookupAtual) {
        MemorizaDescricoes({EditProDes, EditUveCod}, QLatin1Char('p'));
        LookupConcluido = true;
        return;
    }
    try {
        TDataSet *itens = dono_.Itens();
        // Taken before the Locate below, which moves the owner's cursor, so that ProdutoJaInserido
        // can put it back. A closed dataset gives an empty bookmark.
        const TBookmark posicao = itens->Active() ? itens->GetBookmark() : TBookmark();
        if (!BuscaProdutoImportacao())
            return;
        // Has to come before PreencheUltimaEntrada, which gives up without a packaging code.
        PreencheEmbalagem();
        const int produto = importacao::CodigoDigitado(EditProCod->Text());
        // Searches by product alone, so the same product in another packaging also counts as
        // already inserted. ColunaItem gives "nfiprocod" for the invoice and "piiprocod" for the
        // proposal. Active and IsEmpty are tested first so that Locate runs only on a dataset with
        // rows.
        if (itens->Active() && !itens->IsEmpty() &&
            itens->Locate(ColunaItem(QStringLiteral("nfiprocod")), produto))
            ProdutoJaInserido(posicao);
        else
            PreencheUltimaEntrada();
    } catch (const Exception &e) {
        // Any failure in the search or the filling returns the user to the product code.
        EditProCod->SetFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

bool TFormIncluiItemImportacao::BuscaProdutoImportacao()
{
    // A code that finds nothing offers the whole listing; the search still ends there.
    return importacao::BuscaProdutoItem(Editores(), bbPro->Caption(), QStringLiteral("IM"),
                                        dono_.Empresa(), dono_.Fornecedor(), false);
}

void TFormIncluiItemImportacao::PreencheEmbalagem()
{
    importacao::PreencheEmbalagemItem(Editores(), dono_.Empresa(), dono_.Fornecedor());
}

importacao::TEditoresProduto TFormIncluiItemImportacao::Editores() const
{
    // Filled by position, and all seven are TEdit pointers: two swapped entries would still
    // compile and send values to the wrong edit.
    return {EditProCod, EditUveCod, EditProDes, EditUveDes, EditUN, EditMult, EditProRef};
}

// Proposes the CFOP and CST of an earlier entry of the same product and packaging from this
// supplier. The IPI and PIS/COFINS codes are not proposed.
void TFormIncluiItemImportacao::PreencheUltimaEntrada()
{
    const int produto = importacao::CodigoDigitado(EditProCod->Text()),
              embalagem = importacao::CodigoDigitado(EditUveCod->Text());
    if (produto <= 0 || embalagem <= 0)
        return;
    // The values are positional and must keep the order of the parameters in SQLUltimaEntrada.
    entrada::AbreComParametros(QueryNFIUE, {dono_.StatusOperacao(), dono_.TipoOperacao(), produto,
                                            embalagem, dono_.Fornecedor(), Sessao.CodigoEmpresa});
    // With no earlier entry the codes already in the edits stay as they are.
    if (QueryNFIUE->IsEmpty())
        return;
    EditCFOP->SetText(QueryNFIUE->FieldByName(QStringLiteral("nficfopcod")).AsString());
    EditCST->SetText(QueryNFIUE->FieldByName(QStringLiteral("nficstcod")).AsString());
}

// Expects the owner's dataset to stand on the item just located. Yes copies that item's codes and
// declaration into the edits and leaves the cursor on it; No clears the product and returns the
// cursor to `posicao`.
void TFormIncluiItemImportacao::ProdutoJaInserido(const TBookmark &posicao)
{
    TDataSet *itens = dono_.Itens();
    if (MostraMensagem(QStringLiteral("produto já inserido, deseja alterar?"), MENS_CONFIRMACAO) ==
        mrYes) {
        // Columns are written with the invoice's names and translated: "nficstcod" stays so for
        // the invoice and becomes "piicstcod" for the proposal.
        const auto campo = [&](const char *coluna) -> TField & {
            return itens->FieldByName(ColunaItem(QString::fromLatin1(coluna)));
        };
        EditCST->SetText(campo("nficstcod").AsString());
        EditCFOP->SetText(campo("nficfopcod").AsString());
        EditCSTIPI->SetText(campo("nficstipicod").AsString());
        EditCSTPisCofins->SetText(campo("nficstpiscofinscod").AsString());
        EditDICodExport->SetText(campo("nfiimpcodexportador").AsString());
        EditDILocal->SetText(campo("nfiimplocaldesembaraco").AsString());
        const TField &data = campo("nfiimpdtdesembaraco");
        // A null date empties the edit instead of being formatted; 5 March 2024 would give
        // 05/03/2024.
        EditDIDtDesemb->SetText(
            data.IsNull() ? QString() : data.AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        cbDIUF->SetItemIndex(importacao::IndiceUF(cbDIUF, campo("nfiimpufdesembaraco").AsString()));
        return;
    }
    // With the product code empty, ConfereCampos refuses OK until another product is entered.
    for (TEdit *e : {EditProCod, EditProDes, EditProRef, EditMult})
        e->SetText(QString());
    // The bookmark is empty if none could be taken, hence the test before jumping.
    if (itens->BookmarkValid(posicao))
        itens->GotoBookmark(posicao);
}

// Overwrites the four declaration edits, so it belongs before the user starts typing. They exist
// from the constructor on, so it can run before the dialog is shown.
void TFormIncluiItemImportacao::PropoeUltimaDeclaracao()
{
    using importacao::UltimaDeclaracao;
    EditDICodExport->SetText(UltimaDeclaracao.CodExportador);
    // The state is remembered as text and turned back into a list position here, so it does not
    // depend on the order of the combo's items.
    cbDIUF->SetItemIndex(importacao::IndiceUF(cbDIUF, UltimaDeclaracao.UF));
    EditDILocal->SetText(UltimaDeclaracao.Local);
    EditDIDtDesemb->SetText(UltimaDeclaracao.DataDesembaraco);
}

// Const because it changes only the shared record, not the dialog. It does not test Confirmado
// itself: the caller must call it only after a confirmation, or unchecked values would be proposed
// next time.
void TFormIncluiItemImportacao::GuardaUltimaDeclaracao() const
{
    using importacao::UltimaDeclaracao;
    UltimaDeclaracao.CodExportador = EditDICodExport->Text().trimmed();
    UltimaDeclaracao.UF = cbDIUF->Text();
    UltimaDeclaracao.Local = EditDILocal->Text().trimmed();
    UltimaDeclaracao.DataDesembaraco = EditDIDtDesemb->Text().trimmed();
}
