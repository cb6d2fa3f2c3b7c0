// TFormNF: the items of an entry — the item editors of the page "Itens" (product search,
// clearing, loading a row back, the value and ICMS exits), the tax defaults from the last entry
// and the PIS/COFINS rule, the item's validation and posting with the running totals, and the
// item post with the entry tax rule.
#include "receiving/FormNF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "products/FormPro.h"
#include "receiving/EditoresNF.h"
#include "receiving/ItensEntradaNF.h"

#include <cmath>

namespace {

using Itens = TServicoItensEntradaNF;

// Shared by Edit10Exit and bbCFOPClick, so the product and the CFOP search refuse an entry without
// a supplier in the same words.
const QString TextoItemSemFornecedor = QStringLiteral("Informe o fornecedor desta nota fiscal.");
const QString FormatoItem2 = QStringLiteral("#0.00");
const QString FormatoItemMil = QStringLiteral("#,##0.00");

// Every item editor of the panel with the item column it shows, in the order GravaItem writes
// them. Kind: 'i' integer code, 't' text, 'v' amount.
struct TEditorColuna
{
    // The name EditoItem looks the control up by. Renaming the control on the form means renaming
    // it here too.
    const char *Editor;
    const char *Coluna;
    // Chooses the conversion in both directions. GravaItem writes an empty 'i' as null and passes
    // a 'v' through ExtraiValor; TrataItemExistente shows a null 'v' as empty text instead of 0.00
    // and copies the other kinds as they are.
    char Tipo;
};
// One table drives three loops: LimpaEditoresItem empties these editors, TrataItemExistente fills
// them from the row and GravaItem writes them back. A pair added here takes part in all three at
// once; a column left out is not saved from the screen.
const TEditorColuna EditoresColunasItem[] = {{"Edit10", "nfiprocod", 'i'},
                                             {"EditUveCod", "nfiuvecod", 'i'},
                                             {"EditUveDes", "nfiuvedes", 't'},
                                             {"EditUN", "nfiuveun", 't'},
                                             {"EditQtde", "nfiqtde", 'v'},
                                             {"EditQtdePend", "nfiqtdedevolpend", 'v'},
                                             {"EditMult", "nfiuvemult", 'v'},
                                             {"EditValor", "nfivl", 'v'},
                                             {"EditDesc", "nfivldesc", 'v'},
                                             {"EditDespNRat", "nfivldespnrat", 'v'},
                                             {"EditCFOP", "nficfopcod", 'i'},
                                             {"EditCST", "nficstcod", 't'},
                                             {"EditAliqICMS", "nfialiqicms", 'v'},
                                             {"EditPautaICMS", "nfivlpautaicms", 'v'},
                                             {"EditBCICMS", "nfibcicms", 'v'},
                                             {"EditVLICMS", "nfivlicms", 'v'},
                                             {"EditPercRedBCicms", "nfipercredbcicms", 'v'},
                                             {"EditCSOSN", "nficsosncod", 't'},
                                             {"EditAliqCredSN", "nfialiqcredsn", 'v'},
                                             {"EditVlCredSN", "nfivlcredicmssn", 'v'},
                                             {"EditAliqFCP", "nfifcpaliqicms", 'v'},
                                             {"EditBCFCP", "nfibcfcp", 'v'},
                                             {"EditVlFCP", "nfifcpvlqicms", 'v'},
                                             {"EditAliqICMSST", "nfialiqicmsst", 'v'},
                                             {"EditPautaICMSST", "nfivlpautaicmsst", 'v'},
                                             {"EditBCST", "nfibcicmsst", 'v'},
                                             {"EditVLICMSST", "nfivlicmsst", 'v'},
                                             {"EditPercRedBCST", "nfipercredbcicmsst", 'v'},
                                             {"EditAliqFCPST", "nfifcpaliqicmsst", 'v'},
                                             {"EditBCFCPST", "nfibcfcpst", 'v'},
                                             {"EditVlFCPST", "nfifcpvlqicmsst", 'v'},
                                             {"EditCSTIPI", "nficstipicod", 't'},
                                             {"EditAliqIPI", "nfialiqipi", 'v'},
                                             {"EditPautaIPI", "nfivlpautaipi", 'v'},
                                             {"EditVLIPI", "nfivlipi", 'v'},
                                             {"EditVlIsento", "nfivlisento", 'v'},
                                             {"EditVlOutros", "nfivloutros", 'v'},
                                             {"EditVlOutrasDespForn", "nfivloutrasdespforn", 'v'}};

// The editors the panel's exit empties besides those above (the description and the
// PIS/COFINS editors filled by code).
const char *const OutrosEditoresItem[] = {"EditProDes",      "EditCSTPisCofins", "EditAliqPis",
                                          "EditPautaPis",    "EditVlPis",        "EditAliqCofins",
                                          "EditPautaCofins", "EditVlCofins"};

// The eleven running totals and the item column each sums.
struct TTotalItem
{
    // A pointer to the member of TTotaisEntradaNF, which lets SomaItemTotais add to the right
    // total in a loop without a branch for each column.
    double TTotaisEntradaNF::*Total;
    const char *Coluna;
};
// Adding and removing an item both walk this table, so a total listed here stays balanced when a
// row is changed or deleted. The columns must exist in QueryNFI, since they are read by name.
const TTotalItem TotaisItem[] = {{&TTotaisEntradaNF::BCICMS, "nfibcicms"},
                                 {&TTotaisEntradaNF::VLICMS, "nfivlicms"},
                                 {&TTotaisEntradaNF::BCICMSST, "nfibcicmsst"},
                                 {&TTotaisEntradaNF::VLICMSST, "nfivlicmsst"},
                                 {&TTotaisEntradaNF::Frete, "nfivlfrete"},
                                 {&TTotaisEntradaNF::Seguro, "nfivlseguro"},
                                 {&TTotaisEntradaNF::Desconto, "nfivldesc"},
                                 {&TTotaisEntradaNF::Isento, "nfivlisento"},
                                 {&TTotaisEntradaNF::IPI, "nfivlipi"},
                                 {&TTotaisEntradaNF::VlProdutos, "nfivl"},
                                 {&TTotaisEntradaNF::DespNaoRateadas, "nfivldespnrat"}};

// A number as the rule's lines show it: its shortest decimal form.
QString NumeroCurto(double valor)
{
    return FloatToStr(valor);
}

// Converts a code without throwing. The whole trimmed text has to be a number that fits an int: "
// 007 " gives 7, while "", "12a" and a value too large give 0.
int InteiroItem(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Compares amounts and rates with a tolerance, because sums of decimals are rarely exact in a
// double: 0.1 + 0.2 and 0.3 count as equal here, while 18 and 18.01 differ.
bool DifereItem(double a, double b)
{
    return std::abs(a - b) > 1e-9;
}

} // namespace

// --- Item editors ------------------------------------------------------------------------

void TFormNF::LigaEditoresItem()
{
    // The editors are reached by name through EditoItem, so the handlers can be attached only once
    // the controls of the item panel exist.
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    TEdit *codigo = ed("Edit10");
    codigo->OnEnter = {this, &TFormNF::Edit10Enter};
    codigo->OnChange = {this, &TFormNF::Edit10Change};
    codigo->OnKeyPress = {this, &TFormNF::Edit10KeyPress};
    codigo->OnExit = {this, &TFormNF::Edit10Exit};
    PanelProduto->OnExit = {this, &TFormNF::PanelProdutoExit};
    DBGrid2->OnDblClick = {this, &TFormNF::DBGrid2DblClick};
    sbaddpro->OnClick = {this, &TFormNF::sbaddproClick};
    ed("EditValor")->OnExit = {this, &TFormNF::EditValorExit};
    // One handler can serve these editors because it reads its inputs by name; the sender matters
    // to it only for giving the editor its normal colour back.
    for (const char *nome : {"EditAliqICMS", "EditBCICMS", "EditPautaICMS", "EditAliqFCP",
                             "EditBCFCP", "EditAliqFCPST", "EditBCFCPST"})
        ed(nome)->OnExit = {this, &TFormNF::EditAliqICMSExit};
    // The lookup gets a callback instead of a ready statement, so the SQL is asked of
    // RetornaSQLPesquisa when the search needs it. It must be created before bbCFOPClick can run,
    // as that handler calls lookupCFOP_ directly.
    lookupCFOP_ = TCriadorLookup::Create(
        ed("EditCFOP"), {}, bbCFOP,
        [this](QObject *s, int tipo, QString &texto) { RetornaSQLPesquisa(s, tipo, texto); });
    bbCFOP->OnClick = {this, &TFormNF::bbCFOPClick};
}

// Empties both lists of item editors, those bound to a column and those filled by code. In an "AJ"
// operation EditMult keeps its text, so the multiplier survives from one item to the next until a
// packaging is loaded.
void TFormNF::LimpaEditoresItem()
{
    const bool ajuste = opnf_.TipoOperacao == QLatin1String("AJ");
    for (const auto &e : EditoresColunasItem) {
        // qstrcmp compares the characters; == on two const char pointers would compare addresses.
        if (ajuste && qstrcmp(e.Editor, "EditMult") == 0)
            continue;
        EditoItem(QString::fromLatin1(e.Editor))->SetText(QString());
    }
    for (const char *nome : OutrosEditoresItem)
        EditoItem(QString::fromLatin1(nome))->SetText(QString());
    LookupConcluido = true;
}

// Besides being the panel's exit, this is called directly by TrataItemExistente and GravaItem when
// they are done with a row. Whatever was typed and not yet posted is lost here.
void TFormNF::PanelProdutoExit(QObject *)
{
    LimpaEditoresItem();
}

// Registers the code editor with the two editors that depend on it, the same pair that
// Edit10Change empties and that Edit10Exit hands to MemorizaDescricoes. Keep the three places in
// step.
void TFormNF::Edit10Enter(QObject *sender)
{
    RegistraCodigoEntrada(
        sender, {EditoItem(QStringLiteral("EditProDes")), EditoItem(QStringLiteral("EditUveCod"))});
    DestacaControle(sender);
}

// The description and the packaging belong to the former code, so a change of the code drops them.
// The empty packaging also matters to BuscaProdutoNota: with a packaging present it skips the
// product search.
void TFormNF::Edit10Change(QObject *)
{
    EditoItem(QStringLiteral("EditProDes"))->SetText(QString());
    EditoItem(QStringLiteral("EditUveCod"))->SetText(QString());
}

// The space key is offered to the listing first. The numeric filter applies only while the caption
// of bbPro stands for a search by code, since the other modes need letters; key is a reference, so
// both helpers can alter what the editor receives.
void TFormNF::Edit10KeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbPro);
    if (TServicoItensEntradaNF::ModoCodigo(bbPro->Caption()))
        FiltraTeclaNumerica(key);
}

// The start of an item: it settles the product and packaging, then deals with a row that already
// holds them, loads the packaging and opens the last entries. CarregaItemNosEdits calls it by hand
// to run the same steps for a row of the grid.
void TFormNF::Edit10Exit(QObject *sender)
{
    if (!Editando())
        return;
    RestauraCorControle(sender);
    TEdit *codigo = EditoItem(QStringLiteral("Edit10"));
    // The supplier comes first because the product search, the packaging's multiplier and the last
    // entries all take nfparcod as a key. Without it the code is emptied and the focus goes to
    // EditCNPJ; errors other than TExcecaoDataSet pass on to the caller.
    try {
        Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfparcod"), TextoItemSemFornecedor);
    } catch (const TExcecaoDataSet &) {
        codigo->SetText(QString());
        MostraMensagem(TextoItemSemFornecedor, MENS_ADVERTENCIA);
        EditCNPJ->SetFocus();
        return;
    }
    const QList<QWidget *> descricoes{EditoItem(QStringLiteral("EditProDes")),
                                      EditoItem(QStringLiteral("EditUveCod"))};
    // Passing through the editor without changing the code must not search again or ask about an
    // existing row again. Leading zeros are ignored, so "0012" matches a remembered "12".
    if (!CodigoLookupAtual.isEmpty() &&
        RemoveZerosEsquerda(codigo->Text().trimmed()) == CodigoLookupAtual) {
        MemorizaDescricoes(descricoes, QLatin1Char('p'));
        LookupConcluido = true;
        return;
    }
    LookupConcluido = true;
    if (!BuscaProdutoNota())
        return;
    // Read again from the editor, because BuscaProdutoNota may have replaced the typed text with
    // the product's code.
    CodigoLookupAtual = RemoveZerosEsquerda(codigo->Text().trimmed());
    // The order counts: TrataItemExistente may end by emptying the panel, and the two calls after
    // it then find no product or packaging and return at once.
    TrataItemExistente();
    CarregaEmbalagemProduto();
    AbreUltimasEntradas();
}

// Settles the product and its packaging by one of four ways: an empty code clears the panel's
// descriptions, a packaging already present is accepted, a product with a single packaging is
// taken directly, and otherwise a listing asks. A false result makes Edit10Exit stop before
// anything is loaded.
bool TFormNF::BuscaProdutoNota()
{
    // Keeps an exit event raised while a listing is on screen from starting a second search on top
    // of it.
    if (ListagemAberta)
        return false;
    TEdit *codigo = EditoItem(QStringLiteral("Edit10"));
    TEdit *embalagem = EditoItem(QStringLiteral("EditUveCod"));
    TEdit *descricao = EditoItem(QStringLiteral("EditProDes"));
    const QList<QWidget *> descricoes{descricao, EditoItem(QStringLiteral("EditUveDes")),
                                      EditoItem(QStringLiteral("EditUN")),
                                      EditoItem(QStringLiteral("EditMult"))};
    const int empresa = Sessao.CodigoEmpresa;
    const int parceiro = CampoNF("nfparcod").AsInteger();
    if (codigo->Text().trimmed().isEmpty()) {
        embalagem->SetText(QString());
        for (QWidget *d : descricoes)
            DefineTextoControle(d, QString());
        return false;
    }
    // A row brought back from the grid names its packaging already.
    if (!embalagem->Text().trimmed().isEmpty()) {
        // The join ties the packaging to the product, so the description comes back only when the
        // two codes belong together.
        const QString des = RetornaValorSQL(QStringLiteral("select prodes from pro join marcas "
                                                           "on marcascod=promarcascod join uve "
                                                           "on uveprocod = procod where uvecod "
                                                           "= :0 and procod = :1"),
                                            VarArrayOf({InteiroItem(embalagem->Text()),
                                                        InteiroItem(codigo->Text())}))
                                .AsString();
        descricao->SetText(des);
        return true;
    }
    // The caption of bbPro tells BuscaProduto how to read the typed text, so what was typed need
    // not be the product's code. A Produto of 0 means nothing was found and leads to the general
    // listing below.
    const TProdutoEncontradoNF p = TServicoItensEntradaNF::BuscaProduto(
        bbPro->Caption(), codigo->Text().trimmed(), opnf_.TipoOperacao, parceiro, empresa);
    if (p.Produto != 0) {
        // The code is written before the description and the packaging, because Edit10Change
        // empties those two whenever the code changes.
        codigo->SetText(QString::number(p.Produto));
        descricao->SetText(p.Descricao);
        if (p.Embalagens == 1) {
            embalagem->SetText(QString::number(p.Embalagem));
            return true;
        }
        // With any count other than one the user chooses from a listing limited to this product,
        // which fills the code, the packaging and the four descriptive editors. The listing's own
        // result decides whether Edit10Exit goes on.
        return MostraListagemSemDataSource({codigo, embalagem}, false, true, false,
                                           TServicoItensEntradaNF::SQLEmbalagensProduto(
                                               p.Produto, opnf_.TipoOperacao, parceiro, empresa),
                                           descricoes);
    }
    QString sql;
    RetornaSQLPesquisa(bbPro, 2, sql);
    // In this general search only the product's description is filled along with the two codes;
    // the packaging's texts and multiplier come afterwards from CarregaEmbalagemProduto.
    return MostraListagemSemDataSource({codigo, embalagem}, false, true, false, sql, {descricao});
}

// Brings the grid's current row back to the panel by imitating a typed code. A disabled code
// editor means items cannot be entered now, and nothing is loaded.
void TFormNF::CarregaItemNosEdits()
{
    TEdit *codigo = EditoItem(QStringLiteral("Edit10"));
    if (!codigo->Enabled())
        return;
    // The packaging must follow the code: written first, it would be wiped by Edit10Change, and
    // BuscaProdutoNota would then search instead of accepting the row's own packaging.
    codigo->SetText(QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsString());
    EditoItem(QStringLiteral("EditUveCod"))
        ->SetText(QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsString());
    // Forgetting the remembered code stops Edit10Exit from taking its shortcut for an unchanged
    // code, which would leave the row unloaded when the same product was the last one typed.
    CodigoLookupAtual.clear();
    Edit10Exit(codigo);
    // Placed after the exit handler because TrataItemExistente moves the focus to EditQtde.
    codigo->SetFocus();
}

// An empty grid or a row without a product has nothing to load, and the double click is ignored.
void TFormNF::DBGrid2DblClick(QObject *)
{
    if (QueryNFI->IsEmpty() || QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger() <= 0)
        return;
    CarregaItemNosEdits();
}

void TFormNF::sbaddproClick(QObject *)
{
    MostraFormProCadastro();
}

// The service returns a percentage, applied here to the item's value: 3 percent on 200 gives 3 /
// 100 * 200 = 6.
double TFormNF::CalculaOutrasDespesasFornecedor(int fornecedor, int produto, double valor)
{
    return TServicoItensEntradaNF::PercentualOutrasDespesas(Sessao.CodigoEmpresa, produto,
                                                            fornecedor) /
           100 * valor;
}

// Leaving the value fills what depends on it: the supplier's other expenses first, then the taxes
// suggested from the last entry. The suggestion overwrites the tax editors, so corrections made to
// them before returning to the value are replaced.
void TFormNF::EditValorExit(QObject *sender)
{
    TEdit *valor = EditoItem(QStringLiteral("EditValor"));
    // ValorEditor is called for its conversion check alone and its result is dropped; the amount
    // used below comes from ExtraiValor.
    if (!valor->Text().trimmed().isEmpty() &&
        EditoItem(QStringLiteral("EditDesc"))->Text().trimmed().isEmpty() &&
        CampoNF("nfvlpro").AsFloat() > 0)
        ValorEditor(valor, QStringLiteral("Vl. Total"));
    RestauraCorControle(sender);
    const double v = ExtraiValor(valor->Text());
    const int produto = InteiroItem(EditoItem(QStringLiteral("Edit10"))->Text());
    EditoItem(QStringLiteral("EditVlOutrasDespForn"))
        ->SetText(FormatFloat(FormatoItemMil, CalculaOutrasDespesasFornecedor(
                                                  CampoNF("nfparcod").AsInteger(), produto, v)));
    SugereTributacaoUltimaEntrada();
}

// Recomputes the ICMS value and the "outros" amount from the texts on screen.
// SugereTributacaoUltimaEntrada also calls it directly, so the quantity, fixed amount, base and
// rate must be in their editors before the call.
void TFormNF::EditAliqICMSExit(QObject *sender)
{
    RestauraCorControle(sender);
    auto num = [this](const char *nome) {
        return ExtraiValor(EditoItem(QString::fromLatin1(nome))->Text());
    };
    const double icms = TServicoItensEntradaNF::ValorICMS(num("EditQtde"), num("EditPautaICMS"),
                                                          num("EditBCICMS"), num("EditAliqICMS"));
    EditoItem(QStringLiteral("EditVLICMS"))->SetText(FormatFloat(FormatoItem2, icms));
    EditoItem(QStringLiteral("EditVlOutros"))
        ->SetText(FormatFloat(FormatoItem2,
                              TServicoItensEntradaNF::ValorOutros(num("EditValor"), num("EditDesc"),
                                                                  num("EditBCICMS"))));
}

// The CFOP search needs the supplier of the entry. Without one, EditCFOP is emptied so that no
// unchecked code stays behind, and the lookup is not run.
void TFormNF::bbCFOPClick(QObject *sender)
{
    if (CampoNF("nfparcod").AsInteger() <= 0) {
        MostraMensagem(TextoItemSemFornecedor, MENS_ADVERTENCIA);
        EditoItem(QStringLiteral("EditCFOP"))->SetText(QString());
        return;
    }
    lookupCFOP_->Executar(sender);
}

// --- Item tax defaults -------------------------------------------------------------------

void TFormNF::AbreUltimasEntradas()
{
    // Opens QueryNFIUE for the product and packaging on screen. SugereTributacaoUltimaEntrada
    // reads it later, when the value is left, so this has to run while the item is being
    // identified.
    const QString produto = EditoItem(QStringLiteral("Edit10"))->Text();
    const QString embalagem = EditoItem(QStringLiteral("EditUveCod"))->Text();
    if (produto.trimmed().isEmpty() || embalagem.trimmed().isEmpty())
        return;
    // Closed before its parameters change, so that Open runs the query again for this item instead
    // of keeping the former result.
    QueryNFIUE->Close();
    // Bound by position: the order of this list must match the order of the parameters in the
    // query's SQL.
    const QList<Variant> valores{opnf_.Status,
                                 opnf_.TipoOperacao,
                                 InteiroItem(produto),
                                 InteiroItem(embalagem),
                                 CampoNF("nfparcod").AsInteger(),
                                 Sessao.CodigoEmpresa};
    for (int i = 0; i < valores.size(); ++i)
        QueryNFIUE->Params()[i].SetValue(valores[i]);
    QueryNFIUE->Open();
}

void TFormNF::SugereTributacaoUltimaEntrada()
{
    // The rates and codes are copied from the last entry, but the amounts are worked out again
    // from the value now on screen. With the query closed or the value empty, only the share of
    // the header discount further down is considered.
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    if (QueryNFIUE->Active() && !ed("EditValor")->Text().trimmed().isEmpty()) {
        const double v = ExtraiValor(ed("EditValor")->Text());
        const double d = ExtraiValor(ed("EditDesc")->Text());
        auto ue = [this](const char *c) -> TField & {
            return QueryNFIUE->FieldByName(QString::fromLatin1(c));
        };
        auto taxa = [](TField &f) { return FormatFloat(FormatoItemMil, f.AsFloat()); };
        // A CFOP of 0 is shown as empty text, which GravaItem stores as null and ValidaItem can
        // refuse as missing.
        ed("EditCFOP")
            ->SetText(ue("nficfopcod").AsInteger() > 0 ? ue("nficfopcod").AsString() : QString());
        ed("EditCST")->SetText(ue("nficstcod").AsString());
        ed("EditAliqICMS")->SetText(taxa(ue("nfialiqicms")));
        ed("EditPautaICMS")->SetText(taxa(ue("nfivlpautaicms")));
        ed("EditPercRedBCicms")
            ->SetText(FormatFloat(FormatoItem2, ue("nfipercredbcicms").AsFloat()));
        // The last entry gives the base as a percentage of the value net of discount. With a value
        // of 200, a discount of 20 and perc_bc of 50, the base is (200 - 20) * 50 / 100 = 90.00.
        ed("EditBCICMS")
            ->SetText(FormatFloat(FormatoItem2, TServicoItensEntradaNF::Arredonda(
                                                    (v - d) * ue("perc_bc").AsFloat() / 100)));
        // Filling editors by code does not leave them, so the exit handler is called by hand to
        // refresh the ICMS value. It comes after the rate, fixed amount and base it reads; the
        // exits called further down follow the same rule.
        EditAliqICMSExit(ed("EditAliqICMS"));
        ed("EditCSOSN")->SetText(ue("nficsosncod").AsString());
        ed("EditAliqCredSN")->SetText(taxa(ue("nfialiqcredsn")));
        EditAliqCredSNExit(ed("EditAliqCredSN"));
        ed("EditAliqICMSST")->SetText(taxa(ue("nfialiqicmsst")));
        ed("EditPautaICMSST")->SetText(taxa(ue("nfivlpautaicmsst")));
        ed("EditPercRedBCST")
            ->SetText(FormatFloat(FormatoItem2, ue("nfipercredbcicmsst").AsFloat()));
        ed("EditBCST")
            ->SetText(FormatFloat(FormatoItem2, TServicoItensEntradaNF::Arredonda(
                                                    (v - d) * ue("perc_bc_st").AsFloat() / 100)));
        EditAliqICMSSTExit(ed("EditAliqICMSST"));
        ed("EditCSTIPI")->SetText(ue("nficstipicod").AsString());
        ed("EditAliqIPI")->SetText(taxa(ue("nfialiqipi")));
        ed("EditPautaIPI")->SetText(taxa(ue("nfivlpautaipi")));
        EditAliqIPIExit(ed("EditAliqIPI"));
        ed("EditVlIsento")
            ->SetText(FormatFloat(FormatoItem2, TServicoItensEntradaNF::Arredonda(
                                                    ue("perc_isento").AsFloat() * v / 100)));
    }
    // The header discount apportioned by the products' value (none while that value is 0).
    const double produtos = CampoNF("nfvlpro").AsFloat();
    const double desconto = CampoNF("nfvldesc").AsFloat();
    if (CampoNF("nfvl").AsFloat() > 0 && desconto > 0 && produtos > 0) {
        const double v = ExtraiValor(ed("EditValor")->Text());
        // An item of 250 in an entry whose products add up to 1000 takes a quarter of the header
        // discount: with a discount of 40 it gets 10.00.
        ed("EditDesc")
            ->SetText(FormatFloat(FormatoItemMil,
                                  TServicoItensEntradaNF::Arredonda(v / produtos * desconto)));
    }
}

// A check that only throws: the rule it reads is not kept, and AplicaPisCofinsItem reads it again
// for the row. ValidaItem runs it so that a product without a configured CST is refused before
// GravaItem touches the dataset.
void TFormNF::VerificaCSTPisCofins(int operacao, int produto)
{
    const TRegraPisCofinsNF regra =
        TServicoItensEntradaNF::RegraPisCofins(operacao, Sessao.CodigoEmpresa, produto);
    if (regra.CST.isEmpty())
        throw Exception(
            QStringLiteral("Não foi encontrado um CST de PIS/COFINS configurado para o produto:") +
            QString::number(produto) +
            QStringLiteral("\r\nInforme-o na operação (tela \"Operações da Nota Fiscal\", "
                           "\"Utilizar PIS/COFINS\") ou como CST de compra da situação de "
                           "PIS/COFINS do produto."));
}

// Reads the rule for the product of the current row, so nfiprocod must already be set and the row
// must be in edit or insert state.
void TFormNF::AplicaPisCofinsItem()
{
    AplicaPisCofinsItem(TServicoItensEntradaNF::RegraPisCofins(
        CampoNF("nfopnfcod").AsInteger(), Sessao.CodigoEmpresa,
        QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()));
}

// Takes a rule already read, for callers that have one at hand. The value, discount and ICMS of
// the row must be final before this runs, because the base is derived from them.
void TFormNF::AplicaPisCofinsItem(const TRegraPisCofinsNF &regra)
{
    auto campo = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    campo("nficstpiscofinscod").SetAsString(regra.CST);
    // The ICMS is left out of the base together with the discount: a value of 1000 with a discount
    // of 50 and ICMS of 171 gives 779.
    const double base =
        campo("nfivl").AsFloat() - campo("nfivldesc").AsFloat() - campo("nfivlicms").AsFloat();
    // PIS and COFINS follow the same steps and differ only in their columns and rate, so one loop
    // handles both.
    const struct
    {
        const char *base, *aliquota, *valor;
        double taxa;
    } tributos[] = {{"nfibcpis", "nfialiqpis", "nfivlpis", regra.AliqPis},
                    {"nfibccofins", "nfialiqcofins", "nfivlcofins", regra.AliqCofins}};
    for (const auto &t : tributos) {
        // A base already on the row is kept and the tax is computed on it; only a base of zero
        // receives the one derived above.
        if (campo(t.base).AsFloat() == 0)
            campo(t.base).SetAsFloat(base);
        campo(t.aliquota).SetAsFloat(t.taxa);
        campo(t.valor).SetAsFloat(
            TServicoItensEntradaNF::Arredonda(campo(t.base).AsFloat() * t.taxa / 100));
    }
}

// --- Item validation and posting ---------------------------------------------------------

void TFormNF::SomaItemTotais(double sinal)
{
    // Adds the current row to the running totals with sinal 1 and takes it out with -1. It reads
    // the dataset's present values, so a row must be subtracted before it is edited or deleted and
    // added after it is posted. While totaisSuspensos_ is set, the sums move but the screen is not
    // refreshed.
    for (const TTotalItem &t : TotaisItem)
        totais_.*t.Total += sinal * QueryNFI->FieldByName(QString::fromLatin1(t.Coluna)).AsFloat();
    if (!totaisSuspensos_)
        MostraTotais();
}

// Looks for a row of this entry with the same product and packaging and asks what to do with it.
// Changing loads the row into the editors; deleting removes it; any other answer leaves the row
// alone and empties the panel.
void TFormNF::TrataItemExistente()
{
    const QString produto = EditoItem(QStringLiteral("Edit10"))->Text().trimmed();
    const QString embalagem = EditoItem(QStringLiteral("EditUveCod"))->Text().trimmed();
    // Both texts must be plain digits, because they are converted without a check when the key is
    // built.
    if (!SoDigitos(produto) || !SoDigitos(embalagem))
        return;
    // Done before the search, so a new item also continues at the quantity.
    EditoItem(QStringLiteral("EditQtde"))->SetFocus();
    // Locate leaves the dataset on the row it finds, and the loading, subtracting and deleting
    // below all rely on that position.
    if (!QueryNFI->Active() || !QueryNFI->Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                                                 VarArrayOf({produto.toInt(), embalagem.toInt()})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        for (const auto &e : EditoresColunasItem) {
            TField &f = QueryNFI->FieldByName(QString::fromLatin1(e.Coluna));
            TEdit *edit = EditoItem(QString::fromLatin1(e.Editor));
            if (e.Tipo == 'v')
                edit->SetText(f.IsNull() ? QString() : FormatFloat(FormatoItem2, f.AsFloat()));
            else
                edit->SetText(f.AsString());
        }
        EditoItem(QStringLiteral("EditProDes"))
            ->SetText(QueryNFI->FieldByName(QStringLiteral("prodes")).AsString());
        // Remembering the code keeps the next exit from Edit10 from asking again about the row
        // being changed.
        CodigoLookupAtual = produto;
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The totals read the row's fields, so the subtraction has to come before the deletion.
        SomaItemTotais(-1);
        QueryNFI->Delete();
    }
    PanelProdutoExit(PanelProduto);
}

// Fills the packaging's texts and its multiplier. The multiplier is the supplier's own (fpemult),
// except in a "DC" operation, which uses the packaging's (uvemult) and also suggests a value from
// the client's price book.
void TFormNF::CarregaEmbalagemProduto()
{
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    const QString produto = ed("Edit10")->Text().trimmed();
    const QString embalagem = ed("EditUveCod")->Text().trimmed();
    if (produto.isEmpty() || embalagem.isEmpty())
        return;
    const int empresa = Sessao.CodigoEmpresa;
    const int parceiro = CampoNF("nfparcod").AsInteger();
    // The columns are read below by position, so the order of the select must not change. The left
    // join keeps the packaging even when the supplier has no fpe row; fpemult is then null.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select uvecod, uvedes, uveun, uvemult, fpemult from uve left join fpe on "
                       "fpeprocod = uveprocod and fpeempparcod = :0 and fpeforparcod = :1 where "
                       "uveprocod = :2 and uvecod = :3"),
        VarArrayOf({empresa, parceiro, InteiroItem(produto), InteiroItem(embalagem)}));
    ed("EditUveDes")->SetText(linha[1].AsString());
    ed("EditUN")->SetText(linha[2].AsString());
    const bool devolucao = opnf_.TipoOperacao == QLatin1String("DC");
    const double multiplicador = devolucao ? linha[3].AsFloat() : linha[4].AsFloat();
    ed("EditMult")->SetText(FloatToStr(multiplicador));
    if (!devolucao)
        return;
    const int livro = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                      VarArrayOf({parceiro, empresa}))
                          .AsInteger();
    const double preco =
        RetornaValorSQL(QStringLiteral("select precovlvendaatual from preco where precolpcod = "
                                       ":0 and precoprocod = :1"),
                        VarArrayOf({livro, InteiroItem(produto)}))
            .AsFloat();
    if (preco > 0) {
        // The suggestion covers one packaging: a multiplier of 12 at a price of 3.50 gives 42.00.
        // The quantity does not enter into it.
        ed("EditValor")->SetText(FormatFloat(FormatoItemMil, multiplicador * preco));
        return;
    }
    // A missing price only informs. The value editor keeps its text and the user can still type an
    // amount.
    MostraMensagem(
        QStringLiteral("Esse produto não está precificado para o livro desse cliente.\r\nLivro: ") +
            QString::number(livro) + QLatin1Char(' ') +
            RetornaValorSQL(QStringLiteral("select lpdes from lp where lpcod = :0"), livro)
                .AsString(),
        MENS_INFORMACAO);
}

// Returns true or leaves by an exception that carries the editor to correct, so the callers need
// not test the result. It also rewrites several editors in their stored form, which means it must
// run before GravaItem reads them.
bool TFormNF::ValidaItem()
{
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    auto num = [&ed](const char *nome) { return ExtraiValor(ed(nome)->Text()); };
    // Brings an editor to two decimals, so that the checks below and GravaItem work on the amount
    // the user sees.
    auto formata = [&ed, &num](const char *nome) {
        ed(nome)->SetText(FormatFloat(FormatoItem2, num(nome)));
    };
    const bool ajuste = opnf_.TipoOperacao == QLatin1String("AJ");
    if (ed("Edit10")->Text().trimmed().isEmpty())
        throw TExcecaoEdit(QStringLiteral("Informe o produto deste item."), true, ed("Edit10"));
    // In these statuses, an operation that checks orders needs one on the header. The first page
    // is activated before throwing so that DBEditPed is visible when it is pointed out.
    if ((opnf_.Status == QLatin1String("G") || opnf_.Status == QLatin1String("GC")) &&
        opnf_.ConsistePedido && CampoNF("nfpccod").AsInteger() < 1) {
        PageControl1->SetActivePageIndex(0);
        throw TExcecaoEdit(QStringLiteral("Informe o pedido deste item."), true, DBEditPed);
    }
    if (num("EditQtde") <= 0)
        throw TExcecaoEdit(QStringLiteral("A quantidade do item deve ser maior que zero!"), true,
                           ed("EditQtde"));
    // A pending quantity equal to the whole quantity is accepted.
    if (num("EditQtdePend") > num("EditQtde"))
        throw TExcecaoEdit(
            QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade."), true,
            ed("EditQtde"));
    if (num("EditMult") <= 0)
        throw TExcecaoEdit(QStringLiteral("O multiplicador do item deve ser maior que zero!"), true,
                           ed("EditMult"));
    // An adjustment is valued at cost and whatever was typed is replaced: a multiplier of 12, a
    // cost of 2.50 and a quantity of 3 give 90.00. This precedes the test of the value, so a
    // product with a cost of zero is stopped there.
    if (ajuste) {
        const double custo =
            RetornaValorSQL(QStringLiteral("select estcustoreal from est where estprocod = :0 "
                                           "and estempparcod = :1"),
                            VarArrayOf({InteiroItem(ed("Edit10")->Text()), Sessao.CodigoEmpresa}))
                .AsFloat();
        ed("EditValor")
            ->SetText(FormatFloat(FormatoItemMil, num("EditMult") * custo * num("EditQtde")));
    }
    if (num("EditValor") <= 0)
        throw TExcecaoEdit(QStringLiteral("O valor total do item deve ser maior que zero!"), true,
                           ed("EditValor"));
    for (const char *nome :
         {"EditDesc", "EditAliqICMS", "EditBCICMS", "EditVlIsento", "EditVlOutros"})
        formata(nome);
    if (!ajuste) {
        // The parts should rebuild the value: a base of 800, nothing exempt, 150 of others and a
        // discount of 50 match a value of 1000. A difference may be legitimate, so it is put as a
        // question; refusing moves to the base and aborts silently.
        const double soma = TServicoItensEntradaNF::Arredonda(
            num("EditBCICMS") + num("EditVlIsento") + num("EditVlOutros") + num("EditDesc"));
        if (DifereItem(soma, TServicoItensEntradaNF::Arredonda(num("EditValor"))) &&
            MostraMensagem(QStringLiteral("O somatório da base de cálculo, valor isento e valor "
                                          "outros não coincide com o valor total do item, "
                                          "tirando o desconto, ou o produto possui pauta! Deseja "
                                          "lança-lo mesmo assim?"),
                           MENS_CONFIRMACAO) != mrYes) {
            ed("EditBCICMS")->SetFocus();
            Abort();
        }
    }
    formata("EditBCST");
    const QString cst = ed("EditCST")->Text().trimmed();
    // The comparison is on the full three-character text, so "10" does not pass for "010".
    if (num("EditVLICMSST") > 0 && cst != QLatin1String("010") && cst != QLatin1String("030") &&
        cst != QLatin1String("070"))
        throw TExcecaoEdit(QStringLiteral("Este item possui valor do ICMS de Substituição "
                                          "Tributária, portanto a CST deve estar entre "
                                          "('010','030','070') ?"),
                           true, ed("EditCST"));
    formata("EditVLICMSST");
    formata("EditVLIPI");
    // Adjustments are exempt from the CST and the CFOP, as they are from the sum check above.
    if (!ajuste) {
        if (cst.isEmpty())
            throw TExcecaoEdit(QStringLiteral("Informe a CST do ICMS!"), true, ed("EditCST"));
        if (ed("EditCFOP")->Text().trimmed().isEmpty())
            throw TExcecaoEdit(QStringLiteral("Informe o CFOP!"), true, ed("EditCFOP"));
    }
    formata("EditDespNRat");
    VerificaCSTPisCofins(CampoNF("nfopnfcod").AsInteger(), InteiroItem(ed("Edit10")->Text()));
    return true;
}

// Writes the panel to the dataset. Product and packaging together identify a row within the entry,
// so a second posting of the same pair overwrites the first instead of adding a line. ValidaItem
// must have run before, since the quantity is used as a divisor here.
void TFormNF::GravaItem()
{
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    auto campo = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    // The quantity and the multiplier must convert before the row is touched.
    const double quantidade = ValorEditor(ed("EditQtde"), QStringLiteral("Qtde."));
    const double multiplicador = ValorEditor(ed("EditMult"), QStringLiteral("Mult."));
    const int produto = InteiroItem(ed("Edit10")->Text());
    const int embalagem = InteiroItem(ed("EditUveCod")->Text());
    // Locate needs an open dataset; without this an existing row could not be found.
    if (!QueryNFI->Active())
        ReabreConsultaPorNota(QueryNFI);
    if (QueryNFI->Locate(QStringLiteral("nfiprocod;nfiuvecod"), VarArrayOf({produto, embalagem}))) {
        // The old amounts leave the totals while the row still holds them. From here on, each way
        // out has to add the row back: the catch block after a failure, the last lines after a
        // successful post.
        SomaItemTotais(-1);
        QueryNFI->Edit();
    } else {
        QueryNFI->Append();
    }
    try {
        const QDateTime agora = DataHoraServidor();
        // The registration stamp is set only while empty, so a later change keeps the first user
        // and time and renews just the change stamp.
        if (campo("nficadusuparcod").IsNull()) {
            campo("nficadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
            campo("nficadhorario").SetAsDateTime(agora);
        }
        campo("nfialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("nfialthorario").SetAsDateTime(agora);
        for (const auto &e : EditoresColunasItem) {
            TField &f = campo(e.Coluna);
            const QString texto = ed(e.Editor)->Text().trimmed();
            if (e.Tipo == 'i' && texto.isEmpty())
                f.Clear(); // no code (a CFOP left empty names none)
            else if (e.Tipo == 'i')
                f.SetAsInteger(InteiroItem(texto));
            else if (e.Tipo == 't')
                f.SetAsString(texto);
            else
                f.SetAsFloat(ExtraiValor(texto));
        }
        // The checked conversions made at the top replace what the loop wrote for these two
        // columns.
        campo("nfiqtde").SetAsFloat(quantidade);
        campo("nfiuvemult").SetAsFloat(multiplicador);
        campo("nfiforparcod").SetValue(CampoNF("nfparcod").Value());
        // The value typed is the total of the line: 100 for a quantity of 8 gives 12.5 per unit.
        const double unitario = campo("nfivl").AsFloat() / quantidade;
        campo("nfivlunit").SetAsFloat(unitario);
        campo("nfivltabunit").SetAsFloat(unitario);
        // Placed after the loop because the PIS/COFINS base is built from the value, discount and
        // ICMS just written.
        AplicaPisCofinsItem();
        // Insurance and freight of the header apportioned by value, when the products' value
        // is known.
        const double produtos = CampoNF("nfvlpro").AsFloat();
        const double valor = campo("nfivl").AsFloat();
        // Freight of 60 on products of 1000 gives an item of 250 a share of 15; insurance works
        // the same way. While the products' value is 0 both shares are 0, which avoids the
        // division.
        campo("nfivlseguro")
            .SetAsFloat(produtos > 0 ? CampoNF("nfvlseguro").AsFloat() * valor / produtos : 0);
        campo("nfivlfrete")
            .SetAsFloat(produtos > 0 ? CampoNF("nfvlfrete").AsFloat() * valor / produtos : 0);
        // These steps copy or derive from the unit values and the packaging columns, so they come
        // after those are filled.
        if (opnf_.TipoOperacao == QLatin1String("DC")) {
            PreencheEmbalagemCompra();
            PreencheBaseDebitoCredito();
        }
        const bool pergunta = perguntaPendencia_;
        perguntaPendencia_ = true;
        // QueryNFIBeforePost asks about pending items only while perguntaPendencia_ is set. The
        // destructor puts the former value back on leaving the block, also when the post throws or
        // is aborted.
        struct TRestaura
        {
            bool &alvo;
            bool valor;
            ~TRestaura() { alvo = valor; }
        } restaura{perguntaPendencia_, pergunta};
        QueryNFI->Post();
    } catch (...) {
        // The row stays as it was: a new one is dropped, an existing one counted again.
        const bool existente = QueryNFI->State() == dsEdit;
        // The state was read first because Cancel ends the edit. Cancelling restores the old
        // amounts, so adding the row again undoes the subtraction exactly; for a dropped insert,
        // Locate finds no such pair and nothing is added.
        QueryNFI->Cancel();
        if (existente || QueryNFI->Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                                          VarArrayOf({produto, embalagem})))
            SomaItemTotais(1);
        throw;
    }
    // Added after the post, not before, because QueryNFIBeforePost may correct the rates, bases
    // and values of the row.
    SomaItemTotais(1);
    PanelProdutoExit(PanelProduto);
    ed("Edit10")->SetFocus();
}

// The purchase packaging of a client return. A line whose multiplier has no whole part, or a
// purchase packaging with multiplier 0, keeps its own packaging as the purchase one.
void TFormNF::PreencheEmbalagemCompra()
{
    auto campo = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    // The result is read by position below, so new columns belong at the end of the select.
    const Variant compra = RetornaValorSQL(
        QStringLiteral("select uvecod, uvedes, uveun, uvemult, prouvenf from uve join pro on "
                       "procod = uveprocod where uvetipo='P' and procod = :0 limit 1"),
        campo("nfiprocod").AsInteger());
    const double inteiro = std::trunc(campo("nfiuvemult").AsFloat());
    const double multCompra = compra[3].AsFloat();
    if (compra[0].AsInteger() > 0 && inteiro > 0 && multCompra > 0) {
        campo("nfipuvecod").SetAsInteger(compra[0].AsInteger());
        campo("nfipuvedes").SetAsString(compra[1].AsString());
        campo("nfipuveun").SetAsString(compra[2].AsString());
        campo("nfipuvemult").SetAsFloat(multCompra);
        const double qtde = campo("nfiqtde").AsFloat() / inteiro * multCompra;
        campo("nfipqtde").SetAsFloat(qtde);
        const double unitario = campo("nfivl").AsFloat() / qtde;
        campo("nfipvltabunit").SetAsFloat(unitario);
        campo("nfipvlunit").SetAsFloat(unitario);
    } else {
        campo("nfipuvecod").SetValue(campo("nfiuvecod").Value());
        campo("nfipuvedes").SetValue(campo("nfiuvedes").Value());
        campo("nfipuveun").SetValue(campo("nfiuveun").Value());
        campo("nfipuvemult").SetValue(campo("nfiuvemult").Value());
        campo("nfipqtde").SetValue(campo("nfiqtde").Value());
        campo("nfipvltabunit").SetValue(campo("nfivltabunit").Value());
        campo("nfipvlunit").SetValue(campo("nfivlunit").Value());
    }
    // Tells which packaging the line is in by comparing multipliers: "V" when they differ, "P"
    // when they match. A line that kept its own packaging above therefore gets "P".
    campo("nfiuvenf")
        .SetAsString(DifereItem(campo("nfiuvemult").AsFloat(), campo("nfipuvemult").AsFloat())
                         ? QStringLiteral("V")
                         : QStringLiteral("P"));
}

// Copies the unit value as a Variant. GravaItem has to fill nfivlunit before this call.
void TFormNF::PreencheBaseDebitoCredito()
{
    QueryNFI->FieldByName(QStringLiteral("nfibasedebcred"))
        .SetValue(QueryNFI->FieldByName(QStringLiteral("nfivlunit")).Value());
}

namespace {

// An addition's failure as a warning; a question declined (an empty message) or a silent abort
// (the question or step showed its own text) shows nothing more.
void MostraRecusaItem(const Exception &e)
{
    // EAbort is tested by type because its text, if it has one, is not meant for the user.
    if (dynamic_cast<const EAbort *>(&e) || e.Message().isEmpty())
        return;
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

} // namespace

// The three steps run in this order so that a refusal by either check happens before the dataset
// is touched. After a failure the panel keeps what was typed, because only a completed GravaItem
// empties it.
void TFormNF::IncluiItemPedido()
{
    try {
        ValidaItem();
        VerificaItemPedido();
        GravaItem();
    } catch (const Exception &e) {
        MostraRecusaItem(e);
    }
}

void TFormNF::IncluiItemBonificacao()
{
    try {
        ValidaItem();
        // The same condition under which ValidaItem demands an order, so the header already names
        // one when the bonus quantity is checked.
        if (opnf_.ConsistePedido &&
            (opnf_.Status == QLatin1String("G") || opnf_.Status == QLatin1String("GC")))
            VerificaQuantidadeBonificacao();
        GravaItem();
    } catch (const Exception &e) {
        MostraRecusaItem(e);
    }
}

// --- Item post and the entry tax rule ----------------------------------------------------

void TFormNF::QueryNFIBeforePost()
{
    auto campo = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    // One statement per post; the save's walks over every item read for all of them at once.
    const TPostagemItemNF dados = PostagemItem(campo("nfiprocod").AsInteger());
    // Set before the tax check so that it applies to every operation, including the "DC" returns
    // that skip that check.
    campo("nfiaprovcredicms").SetAsString(dados.AprovCredICMS);
    if (campo("nfivlpis").AsFloat() > 0)
        campo("nfiaprovcredpiscofins").SetAsString(QStringLiteral("S"));
    if (opnf_.TipoOperacao != QLatin1String("DC"))
        ConfereTributacaoEntrada(dados);
    // Asked last, and Abort then stops the post; GravaItem catches it, cancels the row and
    // restores the totals. Posts made while the flag is off go through without a question.
    if (perguntaPendencia_ && !ConfirmaItemPendente())
        Abort();
}

// Rows without a pending quantity pass without a question; otherwise anything but a yes refuses
// the post.
bool TFormNF::ConfirmaItemPendente()
{
    if (QueryNFI->FieldByName(QStringLiteral("nfiqtdedevolpend")).AsFloat() <= 0)
        return true;
    return MostraMensagem(QStringLiteral("O produto ") +
                              QueryNFI->FieldByName(QStringLiteral("prodes")).AsString() +
                              QStringLiteral(" foi marcado como pendente, deseja continuar "
                                             "mesmo assim?"),
                          MENS_CONFIRMACAO) == mrYes;
}

// Uses the items read in advance when there are any, and otherwise queries for this one. The set
// is keyed by product alone, so it holds good only while the company, supplier and operation of
// the entry stay the same.
TPostagemItemNF TFormNF::PostagemItem(int produto)
{
    if (postagensItens_) {
        const auto lida = postagensItens_->constFind(produto);
        if (lida != postagensItens_->cend())
            return *lida;
    }
    return TServicoItensEntradaNF::LePostagem(Sessao.CodigoEmpresa, produto,
                                              CampoNF("nfparcod").AsInteger(),
                                              CampoNF("nfopnfcod").AsInteger());
}

// For callers without the item's data at hand; the work is done by the overload below.
void TFormNF::ConfereTributacaoEntrada()
{
    ConfereTributacaoEntrada(
        PostagemItem(QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()));
}

// Compares the item with the rule configured for its product, supplier and operation. The typed
// rates are kept in the "entr" columns, differences are listed in RichEdit1 and the rule's values
// replace those of the row. When no rule exists, the item's own values become it.
void TFormNF::ConfereTributacaoEntrada(const TPostagemItemNF &dados)
{
    auto campo = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    const int empresa = Sessao.CodigoEmpresa;
    const int produto = campo("nfiprocod").AsInteger();
    const int fornecedor = CampoNF("nfparcod").AsInteger();
    const int operacao = CampoNF("nfopnfcod").AsInteger();
    // A copy, because the rule may be read again further down while dados stays constant.
    TRegraEntradaNF regra = dados.Regra;
    // The entry's values as typed, before any correction.
    campo("nfialiqicmsentr").SetAsFloat(campo("nfialiqicms").AsFloat());
    campo("nfialiqicmsstentr").SetAsFloat(campo("nfialiqicmsst").AsFloat());
    campo("nfiivaentr").SetAsFloat(regra.IVA);
    campo("nfibcicmsefet").SetAsFloat(campo("nfibcicms").AsFloat());
    campo("nfialiqicmsefet").SetAsFloat(regra.AliqICMSEfetiva);
    // Worked out before any correction, so it rests on the base as typed: an effective rate of 18
    // on a base of 500 gives 90.
    campo("nfivlicmsefet")
        .SetAsFloat(campo("nfialiqicmsefet").AsFloat() * campo("nfibcicmsefet").AsFloat() / 100);
    const QString &textoProduto = dados.TextoProduto;
    TStrings &linhas = RichEdit1->Lines();
    // Only a different ICMS rate writes this heading; differences in CFOP, CST or ST rate add just
    // their own lines further down.
    if (DifereItem(regra.AliqICMS, campo("nfialiqicms").AsFloat()))
        linhas.Add(QStringLiteral("*** Produto ") + textoProduto +
                   QStringLiteral(" contem divergências de tributação."));
    if (!regra.Existe) {
        // The next line of the product reads the rule this one records.
        if (postagensItens_)
            postagensItens_->remove(produto);
        // A true result means this item's values were recorded as the rule, so there is nothing
        // left to compare and the method ends here.
        if (TServicoItensEntradaNF::RegistraRegra(
                empresa, produto, fornecedor, operacao, campo("nfialiqicms").AsFloat(),
                campo("nficfopcod").AsInteger(), campo("nficstcod").AsString(),
                campo("nfialiqicmsst").AsFloat())) {
            linhas.Add(QStringLiteral("** Tributação cadastrada com sucesso **"));
            return;
        }
        // Another station recorded the rule first: this item follows it.
        regra = TServicoItensEntradaNF::LeRegra(empresa, produto, fornecedor, operacao);
    }
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome))->Text(); };
    if (DifereItem(regra.AliqICMS, campo("nfialiqicms").AsFloat())) {
        linhas.Add(QStringLiteral("** %ICMS ") + ed("EditAliqICMS") +
                   QStringLiteral(" informada e ") + NumeroCurto(regra.AliqICMS) +
                   QStringLiteral(" configurada."));
        // The rule's rate also resets the base to the item's full value. For a value of 1000 typed
        // at 12 with 18 configured, the base becomes 1000 and the ICMS 180.00.
        campo("nfialiqicms").SetAsFloat(regra.AliqICMS);
        campo("nfibcicms").SetAsFloat(campo("nfivl").AsFloat());
        campo("nfivlicms")
            .SetAsFloat(TServicoItensEntradaNF::Arredonda(campo("nfialiqicms").AsFloat() *
                                                          campo("nfibcicms").AsFloat() / 100));
    }
    if (regra.CFOP != campo("nficfopcod").AsInteger()) {
        linhas.Add(QStringLiteral("** CFOP ") + ed("EditCFOP") + QStringLiteral(" informado e ") +
                   QString::number(regra.CFOP) + QStringLiteral(" configurado."));
        campo("nficfopcod").SetAsInteger(regra.CFOP);
    }
    if (regra.CST != campo("nficstcod").AsString()) {
        linhas.Add(QStringLiteral("** CST ") + ed("EditCST") + QStringLiteral(" informado e ") +
                   regra.CST + QStringLiteral(" configurado."));
        campo("nficstcod").SetAsString(regra.CST);
    }
    // Comes after the ICMS correction on purpose: the ST base and value are computed from
    // nfibcicms and nfivlicms, which that step may have changed.
    if (DifereItem(regra.AliqICMSST, campo("nfialiqicmsst").AsFloat())) {
        linhas.Add(QStringLiteral("** %ICMS ST ") + ed("EditAliqICMSST") +
                   QStringLiteral(" informado e ") + NumeroCurto(regra.AliqICMSST) +
                   QStringLiteral(" configurado."));
        campo("nfialiqicmsst").SetAsFloat(regra.AliqICMSST);
        const double base = TServicoItensEntradaNF::BaseST(campo("nfibcicms").AsFloat(), regra.IVA);
        campo("nfibcicmsst").SetAsFloat(base);
        campo("nfivlicmsst")
            .SetAsFloat(TServicoItensEntradaNF::ValorST(base, regra.AliqICMSST,
                                                        campo("nfivlicms").AsFloat()));
    }
    // An empty line separates this product's messages from the next one's.
    linhas.Add(QString());
}
