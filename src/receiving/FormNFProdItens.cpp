// TFormNFProd's item and instalment panels.
#include "receiving/FormNFProd.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/EditoresNF.h"
#include "receiving/PaineisEntrada.h"
#include "receiving/TelasEntrada.h"

namespace tela_nota_produtor_itens {

// Edits the invoice's items and instalments in their entry panels and keeps them as working rows
// of QueryNFI and QueryNFPg. A product typed, chosen from a list or double-clicked in the grid is
// resolved to a product code and a package code; that pair identifies an item, so a pair already
// listed is offered for change or deletion instead of being entered twice. Enter in the last edit
// validates the panel, writes the row and clears the panel for the next one. Instalments take a
// similar path by number, and are renumbered by due date after each inclusion. Amounts are read
// from the edits' text, where blank or unreadable text counts as 0.
double NumeroEdit(const TEdit *e)
{
    return StrToFloatDef(e->Text().trimmed(), 0);
}

// Rewrites a money edit with "#0.00" and returns its value.
double Reescreve(TEdit *e, const char *mascara = "#0.00")
{
    // The value returned is the one before rounding, while the edit keeps the rounded text: 10.456
    // is returned as it is but shown with two decimals as 10.46. Whoever reads the edit again gets
    // the rounded value. A blank edit turns into 0.00.
    const double v = NumeroEdit(e);
    e->SetText(FormatFloat(QString::fromLatin1(mascara), v));
    return v;
}

// The supplier restriction: products of the supplier (main or alternative) in the company, whose
// stock row is released for purchase. Codes read from the invoice, never typed text.
QString RestricaoFornecedor(int empresa, int fornecedor)
{
    // The union drops duplicates, so a product linked to the supplier in both tables is joined
    // once and not listed twice. Its column takes its name from the first select, hence
    // produto.fpeprocod for both halves. The text ends in a blank because another join follows
    // directly.
    const QString f = QString::number(fornecedor), e = QString::number(empresa);
    return QStringLiteral("join (select fpeprocod from fpe where fpeforparcod=") + f +
           QStringLiteral(" and fpeempparcod=") + e +
           QStringLiteral(" union select faeprocod from fae where faeforparcod=") + f +
           QStringLiteral(" and faeempparcod=") + e +
           QStringLiteral(") as produto on produto.fpeprocod=procod ");
}

// Continues the condition of the join with est, so it has to stand right after the company number
// there. The leading blank keeps it apart from that number.
const QString DisponivelCompra = QStringLiteral(" and estdispcomp='S' ");

} // namespace tela_nota_produtor_itens

using namespace tela_nota_produtor_itens;

QString TFormNFProd::SQLListaGeralProdutos(int empresa, int fornecedor)
{
    // For company 1 and supplier 27 the list holds that supplier's products released for purchase;
    // for company 1 and supplier 1 both the supplier join and the release condition are left out.
    // The package condition uvedispentr = 'S' applies in both cases.
    const bool restringe = fornecedor != empresa;
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,cast(segdes||' "
                          "'||marcasdes||' '||ssegdes as varchar(254)) as Descrição,uveun as UN, "
                          "uvemult as Mult from pro join seg on segcod=prosegcod ") +
           (restringe ? RestricaoFornecedor(empresa, fornecedor) : QString()) +
           QStringLiteral("join est on estprocod=procod and estempparcod=") +
           QString::number(empresa) + (restringe ? DisponivelCompra : QStringLiteral(" ")) +
           QStringLiteral("join uve on estprocod=uveestprocod and estempparcod=uveestempparcod "
                          "join sseg on ssegcod=uvessegcod and uvedispentr = 'S' join marcas on "
                          "marcascod=promarcascod where Cast((segdes||' '||marcasdes||' "
                          "'||ssegdes) as varchar(254)) like :0 order by Descrição");
}

QString TFormNFProd::SQLListaEmbalagens(int empresa, int fornecedor, int produto)
{
    // Starts with the same five columns in the same order as the general list, so the same edits
    // can receive the chosen row; reference and bar code come after them. The product is fixed by
    // its code, leaving one row per package.
    return QStringLiteral("select procod as Código,uvessegcod as Embalagem,cast(segdes||' "
                          "'||marcasdes||' '||ssegdes as varchar(254)) as Descrição,uveun as "
                          "UN,uvemult as Mult, proref as Referência,uve_cod_barras as "
                          "Código_Barras from pro join seg on procod = ") +
           QString::number(produto) + QStringLiteral(" and segcod=prosegcod ") +
           RestricaoFornecedor(empresa, fornecedor) +
           QStringLiteral("join est on estprocod=procod and estempparcod=") +
           QString::number(empresa) + DisponivelCompra +
           QStringLiteral("join uve on estprocod=uveestprocod and estempparcod=uveestempparcod "
                          "and uvedispentr = 'S' join sseg on ssegcod=uvessegcod join marcas on "
                          "marcascod=promarcascod where Cast((segdes||' '||marcasdes||' "
                          "'||ssegdes) as varchar(254)) like :0 order by Descrição ");
}

bool TFormNFProd::ListaGeralProdutos()
{
    // The edits line up with the columns of the statement: product and package code first, then
    // description, unit and multiplier. Changing the column order in the SQL means changing these
    // lists too.
    return MostraListagemSemDataSource(
        {Edit1, Edituvessegcod}, true, true, false,
        SQLListaGeralProdutos(Sessao.CodigoEmpresa, CampoNF("nfparcod").AsInteger()),
        {EditProDes, EditUN, Edit3});
}

void TFormNFProd::bbsetaClick(QObject *)
{
    // Steps through 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0. The caption is the user's only
    // sign of how BuscaProduto will read the typed text.
    modoBusca_ = (modoBusca_ + 1) % 3;
    bbseta->SetCaption(ModoBusca());
}

// Turns the content of Edit1 into product and package. With a package already set only the
// description is fetched; otherwise the text is searched by code, reference or bar code according
// to modoBusca_. One matching package is taken directly, several open the package list, and no
// match opens the general list. Callers go on only when it returns true.
bool TFormNFProd::BuscaProduto()
{
    const QString digitado = Edit1->Text().trimmed();
    if (digitado.isEmpty()) {
        for (TEdit *e : {Edituvessegcod, EditProDes, EditUN, Edit3})
            e->Clear();
        return false;
    }
    // Here Edit1 is read as a product code whatever the search mode, as the grid's double click
    // has set both codes from a stored row. Edit1Exit blanks the package first, so a freshly typed
    // text never takes this branch.
    if (!Edituvessegcod->Text().trimmed().isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as "
                                           "varchar(254)) from pro join seg on segcod=prosegcod "
                                           "join marcas on marcascod=promarcascod join sseg on "
                                           "ssegcod=:0 where procod=:1"),
                            VarArrayOf({StrToIntDef(Edituvessegcod->Text().trimmed(), 0),
                                        StrToIntDef(digitado, 0)}))
                .AsString());
        return true;
    }
    // The typed text is bound, in every mode (the bar code too).
    QString onde, porBarras;
    Variant chave(digitado);
    // Text that is no whole number, such as "12a", is searched as -1 and ends like an unknown code
    // instead of reaching the integer comparison as text.
    if (modoBusca_ == 0) {
        onde = QStringLiteral("procod=:0");
        bool ok = false;
        const int codigo = digitado.toInt(&ok);
        chave = ok ? Variant(codigo) : Variant(-1);
    } else if (modoBusca_ == 1) {
        onde = QStringLiteral("proref=:0");
    } else {
        onde = QStringLiteral("uve_cod_barras=:0");
        // Restricts the package count to the scanned bar code. Without it a product with three
        // packages would count 3 and open the list, although the bar code already names one of
        // them.
        porBarras = QStringLiteral("u.uve_cod_barras=:0 and ");
    }
    // One row is enough: the subquery counts the packages open for entry, and that count decides
    // below between taking the package and asking. The row itself carries the lowest package code,
    // which is used only if the count is 1.
    auto q = AbreConsultaSQL(
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)),ssegcod,ssegdes,"
                       "(select cast(count(u.uvessegcod) as integer) from uve as u where "
                       "u.uveestprocod=procod and ") +
            porBarras +
            QStringLiteral("u.uveestempparcod=uveestempparcod and u.uvedispentr='S') as qtde,"
                           "procod from pro join seg on segcod=prosegcod join marcas on "
                           "marcascod=promarcascod join uve on procod=uveestprocod and "
                           "uveestempparcod=") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and uvedispentr='S' join est on "
                           "estprocod=uveestprocod and estempparcod=uveestempparcod join sseg on "
                           "ssegcod=uvessegcod where ") +
            onde + QStringLiteral(" order by ssegcod limit 1"),
        chave);
    if (q->Eof() || q->Fields(4).AsInteger() == 0) {
        ListaGeralProdutos();
        return false;
    }
    // Replaces a typed reference or bar code with the product code. Later steps convert Edit1 to
    // an integer for the duplicate check, the package data and the stored row, and would get a
    // wrong product from the original text.
    Edit1->SetText(q->Fields(4).AsString());
    EditProDes->SetText(q->Fields(0).AsString());
    // A single package needs no question: its code is filled in and its description is added to
    // the product's. Unit and multiplier are left to CarregaEmbalagem.
    if (q->Fields(3).AsInteger() == 1) {
        Edituvessegcod->SetText(q->Fields(1).AsString());
        EditProDes->SetText(EditProDes->Text() + QStringLiteral(" ") + q->Fields(2).AsString());
        return true;
    }
    return MostraListagemSemDataSource({Edit1, Edituvessegcod}, true, true, false,
                                       SQLListaEmbalagens(Sessao.CodigoEmpresa,
                                                          CampoNF("nfparcod").AsInteger(),
                                                          q->Fields(4).AsInteger()),
                                       {EditProDes, EditUN, Edit3});
}

void TFormNFProd::Edit1Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Only a changed code is searched again.
    const QString codigo = Edit1->Text().trimmed();
    // Passing through the edit without changing it must not repeat the search and the question
    // about an item already listed.
    if (!Inserindo() || codigo.isEmpty() || codigo == produtoEntrada_)
        return;
    produtoEntrada_.clear();
    // The supplier comes first because both product lists are built from its code. The typed
    // product is cleared and the focus goes to the supplier edit.
    if (CampoNF("nfparcod").IsNull()) {
        MostraMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), MENS_ADVERTENCIA);
        Edit1->Clear();
        DBEdit2->SetFocus();
        return;
    }
    // The package still belongs to the previous product. Left in place, it would make BuscaProduto
    // skip the search and pair the new product with the old package.
    Edituvessegcod->Clear();
    if (!BuscaProduto())
        return;
    VerificaItemExistente();
    CarregaEmbalagem();
}

void TFormNFProd::bbProClick(QObject *)
{
    if (!Inserindo())
        return;
    if (CampoNF("nfparcod").IsNull()) {
        MostraMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), MENS_ADVERTENCIA);
        return;
    }
    // The list fills both product and package, so BuscaProduto is not needed here; the duplicate
    // check and the package data follow as after a typed code.
    if (!ListaGeralProdutos())
        return;
    VerificaItemExistente();
    CarregaEmbalagem();
}

void TFormNFProd::CarregaEmbalagem()
{
    // Also covers the case where VerificaItemExistente has just cleared the panel: with both codes
    // blank there is nothing to load, and the edits stay empty.
    if (Edit1->Text().trimmed().isEmpty() || Edituvessegcod->Text().trimmed().isEmpty())
        return;
    auto q =
        AbreConsultaSQL(QStringLiteral("Select uvemult,uveun from uve where uveestempparcod "
                                       "= :0 and uveestprocod = :1 and uvessegcod = :2 "),
                        VarArrayOf({Sessao.CodigoEmpresa, StrToIntDef(Edit1->Text().trimmed(), 0),
                                    StrToIntDef(Edituvessegcod->Text().trimmed(), 0)}));
    Edit3->SetText(FormatFloat(QStringLiteral("#0"), q->Fields(0).AsFloat()));
    EditUN->SetText(q->Fields(1).AsString());
}

// Looks for the product and package pair, so the same product may stand in two rows with different
// packages. Locate also positions the dataset on the row found, and both the copying into the
// edits and the deletion rely on that position.
void TFormNFProd::VerificaItemExistente()
{
    const int produto = StrToIntDef(Edit1->Text().trimmed(), 0);
    const int embalagem = StrToIntDef(Edituvessegcod->Text().trimmed(), 0);
    if (!QueryNFI->Active() || !QueryNFI->Locate(QStringLiteral("nfipprocod;nfipuvessegcod"),
                                                 VarArrayOf({produto, embalagem})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        auto item = [this](const char *c) -> TField & {
            return QueryNFI->FieldByName(QString::fromLatin1(c));
        };
        EditUN->SetText(item("nfipuveun").AsString());
        Edit2->SetText(item("nfiqtde").AsString());
        Edit3->SetText(item("nfipuvemult").AsString());
        const std::pair<TEdit *, const char *> valores[] = {
            {Edit4, "nfivt"},          {Edit5, "nfivdesc"},   {Edit6, "nfialiqicms"},
            {Edit7, "nfivbcicms"},     {Edit8, "nfivisento"}, {Edit9, "nfivoutros"},
            {Edit10, "nfivbcicmsret"}, {Edit11, "nfivret"},   {Edit13, "nfivipi"}};
        for (const auto &[e, c] : valores)
            e->SetText(FormatFloat(QStringLiteral("#0.00"), item(c).AsFloat()));
        Edit14->SetText(item("nfigtcfopcod").AsString());
        Edit15->SetText(item("nfigtcst").AsString());
    } else if (resposta == QLatin1String("mrExcluir")) {
        // Removes the working row only; an invoice being entered reaches the database when it is
        // saved.
        QueryNFI->Delete();
        LimpaItem();
    } else {
        // With any other answer the listed row stays untouched and the panel is emptied for
        // another product.
        LimpaItem();
    }
}

void TFormNFProd::Edit4Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Proposes the item's share of the invoice discount in proportion to its value: with products
    // of 1000, a discount of 50 and an item of 200, 200 / 1000 * 50 gives 10.00. A discount
    // already in the edit, even 0.00, is kept, and a product total of zero or less is left out
    // because it is the divisor.
    const double nfvp = CampoNF("nfvp").AsFloat();
    if (Edit4->Text().trimmed().isEmpty() || !Edit5->Text().trimmed().isEmpty() || nfvp <= 0)
        return;
    Edit5->SetText(FormatFloat(QStringLiteral("#0.00"),
                               NumeroEdit(Edit4) / nfvp * CampoNF("nfvodesc").AsFloat()));
}

void TFormNFProd::Edit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // A positive rate makes the whole net value the tax base: 200 less a discount of 10 gives
    // 190.00, replacing what the edit held. With a rate of 0 the base is left as typed.
    if (NumeroEdit(Edit6) > 0)
        Edit7->SetText(FormatFloat(QStringLiteral("#0.00"), NumeroEdit(Edit4) - NumeroEdit(Edit5)));
}

void TFormNFProd::Edit15KeyPress(QObject *, QChar &key)
{
    if (key == QChar(13))
        IncluiItem();
}

void TFormNFProd::DBGridItensDblClick(QObject *)
{
    if (!Inserindo() || !QueryNFI->Active() || QueryNFI->IsEmpty())
        return;
    Edit1->SetText(QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsString());
    Edituvessegcod->SetText(QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).AsString());
    // Both codes are set, so BuscaProduto only fetches the description. The row is in the dataset,
    // so VerificaItemExistente finds it and asks whether to change or delete it.
    if (BuscaProduto()) {
        VerificaItemExistente();
        CarregaEmbalagem();
    }
}

void TFormNFProd::IncluiItem()
{
    // The insert state is tested first, so a stored invoice gives no validation messages and its
    // edits are not rewritten.
    if (!Inserindo() || !ValidaItem())
        return;
    GravaItem();
}

// Stops at the first failure, with a message and usually the focus on the edit concerned. Along
// the way it rewrites the amounts in their final format, and GravaItem reads those texts, so it
// has to run before it.
bool TFormNFProd::ValidaItem()
{
    if (Edit1->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o produto deste item."), MENS_ADVERTENCIA);
        Edit1->SetFocus();
        return false;
    }
    // The mask "#0" leaves a whole number in the edit, and that is the quantity GravaItem stores.
    if (Reescreve(Edit2, "#0") <= 0) {
        MostraMensagem(QStringLiteral("A quantidade do item deve ser maior que zero!"),
                       MENS_INFORMACAO);
        Edit2->SetFocus();
        return false;
    }
    if (Reescreve(Edit3, "#0") <= 0) {
        MostraMensagem(QStringLiteral("O multiplicador do item deve ser maior que zero!"),
                       MENS_INFORMACAO);
        Edit2->SetFocus();
        return false;
    }
    if (Reescreve(Edit4) <= 0) {
        MostraMensagem(QStringLiteral("O valor total do item deve ser maior que zero!"),
                       MENS_INFORMACAO);
        Edit4->SetFocus();
        return false;
    }
    for (TEdit *e : {Edit5, Edit6, Edit7, Edit8, Edit9})
        Reescreve(e);
    // Base, exempt and other values should add up to the total less the discount. For 200 less 10,
    // parts of 150, 40 and 0 make 190 and pass; 150, 30 and 0 make 180 and bring up the question,
    // where the user may still accept. Both sides are rounded to cents, so 0.001 only absorbs
    // binary residue and a real difference of one cent is still noticed.
    const double liquido = RoundTo(NumeroEdit(Edit4) - NumeroEdit(Edit5), -2);
    const double partes = RoundTo(NumeroEdit(Edit7) + NumeroEdit(Edit8) + NumeroEdit(Edit9), -2);
    if (std::abs(liquido - partes) > 0.001 &&
        MostraMensagem(QStringLiteral("O somatório da base de cálculo, valor isento e valor "
                                      "outros não coincide com o valor total do item, tirando o "
                                      "desconto, ou o produto possui pauta! Deseja lança-lo "
                                      "mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes) {
        Edit7->SetFocus();
        return false;
    }
    // These amounts take no part in the comparison above and are only brought into the money
    // format, blank ones as 0.00.
    for (TEdit *e : {Edit10, Edit11, Edit12, Edit13})
        Reescreve(e);
    if (Edit14->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o CFOP!"), MENS_ADVERTENCIA);
        Edit14->SetFocus();
        return false;
    }
    if (Edit15->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o código da situação tributária!"),
                       MENS_ADVERTENCIA);
        Edit15->SetFocus();
        return false;
    }
    return true;
}

void TFormNFProd::GravaItem()
{
    const int produto = StrToIntDef(Edit1->Text().trimmed(), 0);
    const int embalagem = StrToIntDef(Edituvessegcod->Text().trimmed(), 0);
    // An existing pair is overwritten with the panel's values; quantities are not added up. A new
    // row first takes company and supplier from the header.
    if (QueryNFI->Locate(QStringLiteral("nfipprocod;nfipuvessegcod"),
                         VarArrayOf({produto, embalagem})))
        QueryNFI->Edit();
    else {
        QueryNFI->Append();
        QueryNFI->FieldByName(QStringLiteral("nfinfempparcod"))
            .SetValue(CampoNF("nfempparcod").Value());
        QueryNFI->FieldByName(QStringLiteral("nfinfparcod")).SetValue(CampoNF("nfparcod").Value());
        QueryNFI->FieldByName(QStringLiteral("nfivdesprat")).SetAsFloat(0);
    }
    auto item = [this](const char *c) -> TField & {
        return QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    // If a value is refused or the post fails, the row leaves its edit state before the exception
    // goes on. The panel is cleared only after a successful post, so the typed item is still
    // there.
    try {
        item("nfipprocod").SetAsInteger(produto);
        item("nfipuvessegcod").SetAsInteger(embalagem);
        item("nfipuveun").SetAsString(EditUN->Text());
        item("nfiqtde").SetAsFloat(NumeroEdit(Edit2));
        item("nfipuvemult").SetAsFloat(NumeroEdit(Edit3));
        const std::pair<TEdit *, const char *> valores[] = {
            {Edit4, "nfivt"},          {Edit5, "nfivdesc"},   {Edit6, "nfialiqicms"},
            {Edit7, "nfivbcicms"},     {Edit8, "nfivisento"}, {Edit9, "nfivoutros"},
            {Edit10, "nfivbcicmsret"}, {Edit11, "nfivret"},   {Edit12, "nfivodesp"},
            {Edit13, "nfivipi"}};
        for (const auto &[e, c] : valores)
            item(c).SetAsFloat(NumeroEdit(e));
        item("nfigtcfopcod").SetAsInteger(StrToIntDef(Edit14->Text().trimmed(), 0));
        item("nfigtcst").SetAsString(Edit15->Text().trimmed());
        // These columns have no edit in the panel and are set to 0 on every write, for changed
        // rows as well as new ones.
        for (const char *c :
             {"nfippcod", "nfivdespnrat", "nfipercbonpr", "nfipercbonfi", "nfivendor"})
            item(c).SetAsFloat(0);
        QueryNFI->Post();
    } catch (...) {
        QueryNFI->Cancel();
        throw;
    }
    LimpaItem();
    Edit1->SetFocus();
}

void TFormNFProd::LimpaItem()
{
    // The package code has to be cleared with the rest, since a leftover one would change the way
    // BuscaProduto works.
    for (TEdit *e : {Edit1, Edituvessegcod, EditProDes, EditUN, Edit2, Edit3, Edit4, Edit5, Edit6,
                     Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15})
        e->Clear();
}

// --- Instalments -----------------------------------------------------------------------------

void TFormNFProd::Edit16Enter(QObject *sender)
{
    DestacaControle(sender);
    // Remembers the number on entry so that Edit16Exit can tell a changed number from one merely
    // passed through.
    parcelaEntrada_ = Edit16->Text().trimmed();
}

void TFormNFProd::Edit16Exit(QObject *sender)
{
    RestauraCorControle(sender);
    const QString texto = Edit16->Text().trimmed();
    bool ok = false;
    const int numero = texto.toInt(&ok);
    // Only a changed number that is already listed leads to the offer; a new number is simply kept
    // for the instalment being typed. Blank text fails the conversion and ends here too.
    if (!Inserindo() || !ok || texto == parcelaEntrada_ || !QueryNFPg->Active() ||
        !QueryNFPg->Locate(QStringLiteral("nfpgcod"), numero))
        return;
    entrada::OfereceParcelaListada(QueryNFPg, DsNFPg, editoresParcela_, [this] { LimpaParcela(); });
}

void TFormNFProd::MkVencKeyPress(QObject *, QChar &key)
{
    if (entrada::VencimentoConfirmado(key, *QueryNF))
        IncluiParcela();
}

void TFormNFProd::DBGridCPDblClick(QObject *)
{
    if (!QueryNFPg->Active() || QueryNFPg->IsEmpty())
        return;
    // Forgets the remembered number so that the direct call of Edit16Exit sees a change. Otherwise
    // a double click on instalment 2 while 2 was the remembered number would do nothing.
    parcelaEntrada_.clear();
    Edit16->SetText(QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).AsString());
    Edit16Exit(Edit16);
}

void TFormNFProd::IncluiParcela()
{
    if (!ValidaParcela() || !Inserindo())
        return;
    GravaParcela();
    // Renumbers after the row is written, so numbers follow due dates: with 1 due in 30 days and 2
    // in 60, a new one due in 45 days becomes 2 and the last becomes 3. NotaDigitada relies on
    // this order when it reads the instalments.
    OrdenaRenumeraDataSet(DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
    Edit16->SetFocus();
}

bool TFormNFProd::ValidaParcela()
{
    // Only the number's presence is checked here; payment type, value and due date go to the check
    // shared with other entry screens.
    if (Edit16->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Código da Parcela."), MENS_ADVERTENCIA);
        Edit16->SetFocus();
        return false;
    }
    return entrada::ValidaValoresParcela(EditTCCod, EditnfpgV, MkVenc);
}

void TFormNFProd::GravaParcela()
{
    // The company comes from the header, as for the items. The panel is cleared after the write,
    // so an exception there leaves the typed instalment in place.
    entrada::GravaParcelaDigitada(QueryNFPg, editoresParcela_, CampoNF("nfempparcod").Value());
    LimpaParcela();
}

void TFormNFProd::LimpaParcela()
{
    editoresParcela_.Limpa();
}
