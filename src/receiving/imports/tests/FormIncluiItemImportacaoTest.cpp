// "INCLUIR ITEM IMPORTADO": the dialog alone with a scripted owner — its OK checks, the product
// search in each mode, a product already among the owner's items, the unchanged code, Cancel
// and Esc — and the proposal twin over its owner's QPII.
#include "receiving/imports/tests/ItemImportacaoTestSupport.h"

#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/FormIncluiItemImportacao.h"
#include "receiving/imports/ServicoPropImportacao.h"

using namespace importacao_teste;

namespace {

// The owner the dialog is given: the fixture's items, a fixed header and operation.
class DonoRoteirizado : public TDonoItemImportacao
{
public:
    explicit DonoRoteirizado(TDataSet *itens) : itens_(itens) {}
    int Empresa() const override { return 5001; }
    int Fornecedor() const override { return importacao_teste::Fornecedor; }
    TDataSet *Itens() const override { return itens_; }
    QString StatusOperacao() const override { return QStringLiteral("G"); }
    QString TipoOperacao() const override { return QStringLiteral("IM"); }

private:
    TDataSet *itens_;
};

class FormIncluiItemImportacaoTest : public ItemImportacaoTest
{
protected:
    void SetUp() override
    {
        ItemImportacaoTest::SetUp();
        LookupConcluido = true;
        CodigoLookupAtual.clear();
    }

    // A dialog of a new invoice (its items open, empty) owned by the scripted owner.
    std::unique_ptr<TFormNFImportacaoIncluiItem> Dialogo()
    {
        if (!dm_->QNF->Active() || dm_->QNF->State() != dsInsert)
            NovaNota(OpG);
        dono_ = std::make_unique<DonoRoteirizado>(dm_->QNFI);
        auto d = std::make_unique<TFormNFImportacaoIncluiItem>(*dono_);
        d->DoCreate();
        return d;
    }

    // The product typed in the current mode and left.
    static void Digita(TFormIncluiItemImportacao &d, const QString &codigo)
    {
        d.EditProCodEnter(d.EditProCod);
        d.EditProCod->SetText(codigo);
        d.EditProCodExit(d.EditProCod);
    }

    static void Preenche(TFormIncluiItemImportacao &d)
    {
        for (const auto &[e, t] : {std::pair{d.EditProCod, "7111"},
                                   {d.EditUveCod, "1"},
                                   {d.EditMult, "12"},
                                   {d.EditCST, "100"},
                                   {d.EditCFOP, "3102"},
                                   {d.EditCSTIPI, "01"},
                                   {d.EditCSTPisCofins, "50"},
                                   {d.EditDICodExport, "EXP01"},
                                   {d.EditDILocal, "SANTOS"}})
            e->SetText(QString::fromLatin1(t));
        d.EditDIDtDesemb->SetText(QStringLiteral("12/12/2026"));
        d.cbDIUF->SetItemIndex(25);
    }

    // The item of Produto3 in its first packaging with its fiscal and clearance data.
    void ItemProduto3()
    {
        NovoItem(Produto3, 1, 100);
        TQuery *q = dm_->QNFI;
        q->Edit();
        for (const auto &[c, v] : {std::pair{"nficstcod", "040"},
                                   {"nficstipicod", "01"},
                                   {"nficstpiscofinscod", "50"},
                                   {"nfiimpcodexportador", "EXP9"},
                                   {"nfiimpufdesembaraco", "AC"},
                                   {"nfiimplocaldesembaraco", "PARANAGUA"}})
            Item(c).SetAsString(QString::fromLatin1(v));
        Item("nficfopcod").SetAsInteger(3102);
        Item("nfiimpdtdesembaraco").SetAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        q->Post();
    }

    std::unique_ptr<DonoRoteirizado> dono_;
};

// OK refuses, in order, what is missing; an empty or all-zero clearance date is refused too.
// Everything filled: Confirmado.
TEST_F(FormIncluiItemImportacaoTest, OKConfereOsCampos)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFormIncluiItemImportacao &)> apaga;
        QString texto;
    };
    const Caso casos[] = {
        {"data vazia", [](auto &d) { d.EditDIDtDesemb->SetText(QString()); },
         QStringLiteral("Informe a Data de desembaraço aduaneiro")},
        {"data zerada", [](auto &d) { d.EditDIDtDesemb->SetText(QStringLiteral("00/00/0000")); },
         QStringLiteral("Informe a Data de desembaraço aduaneiro")},
        {"produto", [](auto &d) { d.EditProCod->SetText(QString()); },
         QStringLiteral("Informe o Produto")},
        {"embalagem", [](auto &d) { d.EditUveCod->SetText(QStringLiteral("0")); },
         QStringLiteral("Informe a Embalagem")},
        {"multiplicador", [](auto &d) { d.EditMult->SetText(QStringLiteral("0")); },
         QStringLiteral("Informe o Multiplicador")},
        {"CST PIS/COFINS", [](auto &d) { d.EditCSTPisCofins->SetText(QString()); },
         QStringLiteral("Informe a CST de Pis/Cofins")},
        {"UF", [](auto &d) { d.cbDIUF->SetItemIndex(-1); },
         QStringLiteral("Informe a UF de desembaraço aduaneiro")},
        {"local", [](auto &d) { d.EditDILocal->SetText(QString()); },
         QStringLiteral("Informe o Local de desembaraço aduaneiro")},
    };
    auto d = Dialogo();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Preenche(*d);
        c.apaga(*d);
        RespondeMensagemContendo(dialogs, c.texto);
        d->bbImprExtProClick(d->bbImprExtPro);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(d->Confirmado);
    }
    Preenche(*d);
    d->bbImprExtProClick(d->bbImprExtPro);
    EXPECT_TRUE(d->Confirmado);
}

// The product search on leaving the code, in each mode of bbPro: a reference, a packaging's
// bar code (counting that packaging only), a bar code with a quote (nothing found, the general
// listing offered), a product of three packagings (its packagings listed), and a product with
// a last entry (its CFOP and CST proposed).
TEST_F(FormIncluiItemImportacaoTest, BuscaDoProdutoPorModo)
{
    UltimaEntrada(Produto1, 240, {{"nficfopcod", 3102}, {"nficstcod", "100"}});
    struct Caso
    {
        const char *modo, *codigo;
        int produto, embalagem; // what the edits end with (0: empty)
        int listagem;           // rows the listing shows (-1: no listing)
        QString cfop;
    };
    const Caso casos[] = {
        {"Ref.", "REF-7112", Produto2, embalagens_[Produto2], -1, QString()},
        {"C.B.", "7891000071132", Produto3, EmbalagemFardo, -1, QString()},
        {"C.B.", "7891'0", 0, 0, 5, QString()}, // the supplier's products
        {"Pro.", "7113", Produto3, 0, 3, QString()},
        {"Pro.", "7111", Produto1, embalagens_[Produto1], -1, QStringLiteral("3102")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.codigo);
        auto d = Dialogo();
        while (d->bbPro->Caption() != QLatin1String(c.modo))
            d->bbsetaClick(d->bbseta);
        int linhas = -1;
        if (c.listagem >= 0)
            dialogs.AnswerForm(QStringLiteral("TFormL"), [&linhas, &c](TForm &form) {
                TQuery &q = *dynamic_cast<TFormL &>(form).QueryLoc;
                linhas = q.RecordCount();
                for (q.First(); !q.Eof() && c.produto != 0; q.Next())
                    EXPECT_EQ(q.Fields(0).AsInteger(), c.produto);
                return mrCancel;
            });
        Digita(*d, QString::fromLatin1(c.codigo));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(linhas, c.listagem);
        EXPECT_EQ(importacao::CodigoDigitado(d->EditProCod->Text()), c.produto);
        EXPECT_EQ(importacao::CodigoDigitado(d->EditUveCod->Text()), c.embalagem);
        if (c.embalagem > 0) {
            EXPECT_EQ(d->EditProRef->Text(), QStringLiteral("REF-%1").arg(c.produto));
            EXPECT_FALSE(d->EditUveDes->Text().isEmpty());
        }
        EXPECT_EQ(d->EditCFOP->Text(), c.cfop);
    }
}

// A product already among the owner's items in another packaging: "produto já inserido,
// deseja alterar?"; Yes takes that item's codes and clearance data ("AC" the first state), No
// empties the product and puts the items back where they were.
TEST_F(FormIncluiItemImportacaoTest, ProdutoJaInserido)
{
    NovaNota(OpG);
    ItemProduto3();
    NovoItem(Produto1, 1, 50);
    for (const TModalResult resposta : {mrYes, mrNo}) {
        SCOPED_TRACE(resposta == mrYes ? "Sim" : "Não");
        auto d = Dialogo();
        ASSERT_TRUE(dm_->QNFI->Locate(QStringLiteral("nfiprocod"), Produto1));
        d->bbsetaClick(d->bbseta);
        d->bbsetaClick(d->bbseta); // "C.B."
        RespondeMensagemContendo(dialogs, QStringLiteral("produto já inserido, deseja alterar?"),
                                 resposta);
        Digita(*d, QStringLiteral("7891000071131"));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        if (resposta == mrYes) {
            EXPECT_EQ(d->EditCST->Text(), QStringLiteral("040"));
            EXPECT_EQ(d->EditCFOP->Text(), QStringLiteral("3102"));
            EXPECT_EQ(d->EditCSTIPI->Text(), QStringLiteral("01"));
            EXPECT_EQ(d->EditCSTPisCofins->Text(), QStringLiteral("50"));
            EXPECT_EQ(d->EditDICodExport->Text(), QStringLiteral("EXP9"));
            EXPECT_EQ(d->EditDILocal->Text(), QStringLiteral("PARANAGUA"));
            EXPECT_EQ(d->EditDIDtDesemb->Text(), QStringLiteral("01/12/2026"));
            EXPECT_EQ(d->cbDIUF->ItemIndex(), 0);
            EXPECT_EQ(d->EditUveCod->Text(), QString::number(EmbalagemCaixa6));
        } else {
            for (TEdit *e : {d->EditProCod, d->EditProDes, d->EditProRef, d->EditMult})
                EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
            EXPECT_EQ(Item("nfiprocod").AsInteger(), Produto1);
        }
    }
}

// Leaving the product code unchanged keeps the descriptions shown and searches nothing (the
// product is on the invoice: a search would ask).
TEST_F(FormIncluiItemImportacaoTest, CodigoInalteradoMantemDescricoes)
{
    auto d = Dialogo();
    d->bbsetaClick(d->bbseta); // "Ref."
    Digita(*d, QStringLiteral("REF-7111"));
    ASSERT_EQ(d->EditProDes->Text(), QStringLiteral("MOTOR IMPORTADO"));
    NovoItem(Produto1, 1, 50);
    LookupConcluido = true;
    d->EditProCodEnter(d->EditProCod);
    d->EditProCodExit(d->EditProCod);
    EXPECT_EQ(d->EditProDes->Text(), QStringLiteral("MOTOR IMPORTADO"));
    EXPECT_EQ(d->EditUveCod->Text(), QString::number(embalagens_[Produto1]));
}

// Shown modally: Cancel and Esc leave Confirmado false and the owner's items as they were; OK
// with everything filled confirms.
TEST_F(FormIncluiItemImportacaoTest, CancelarEscEOK)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFormIncluiItemImportacao &)> acao;
        bool confirmado;
    };
    const Caso casos[] = {
        {"Cancelar", [](auto &d) { d.bbCancelarClick(d.bbCancelar); }, false},
        {"Esc",
         [](auto &d) {
             int esc = VK_ESCAPE;
             d.FormKeyDown(&d, esc, {});
         },
         false},
        {"OK",
         [](auto &d) {
             Preenche(d);
             d.bbImprExtProClick(d.bbImprExtPro);
         },
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        auto d = Dialogo();
        const int itens = dm_->QNFI->RecordCount();
        dialogs.AnswerForm(QStringLiteral("TFormNFImportacaoIncluiItem"), [&](TForm &) {
            c.acao(*d);
            return mrNone;
        });
        d->ShowModal();
        EXPECT_EQ(d->Confirmado, c.confirmado);
        EXPECT_EQ(dm_->QNFI->RecordCount(), itens);
    }
}

// The proposal twin reads its owner's header and QPII: the product already proposed asks, Yes
// takes the proposal item's codes; a proposal has no operation, so no last entry is proposed.
TEST_F(FormIncluiItemImportacaoTest, PropostaLeQPII)
{
    UltimaEntrada(Produto1, 240, {{"nficfopcod", 3102}, {"nficstcod", "100"}});
    TDMPropImportacao prop;
    TServicoPropImportacao servico(QStringLiteral("PROPOSTA DE IMPORTAÇÃO [teste]"), &prop);
    entrada::AbreComParametros(prop.QPII, {Variant(0)});
    servico.Inserir();
    prop.QPI->FieldByName(QStringLiteral("piempparcod")).SetAsInteger(5001);
    prop.QPI->FieldByName(QStringLiteral("piparcod")).SetAsInteger(Fornecedor);
    prop.QPII->Append();
    const auto pii = [&](const char *c) -> TField & {
        return prop.QPII->FieldByName(QString::fromLatin1(c));
    };
    pii("piiseq").SetAsInteger(1);
    pii("piiprocod").SetAsInteger(Produto3);
    pii("piiuvecod").SetAsInteger(embalagens_[Produto3]);
    pii("piicstcod").SetAsString(QStringLiteral("041"));
    pii("piicfopcod").SetAsInteger(3102);
    pii("piiimpufdesembaraco").SetAsString(QStringLiteral("TO"));
    prop.QPII->Post();
    TDonoPropImportacao dono(prop);
    TFormPropImportacaoIncluiItem d(dono);
    d.DoCreate();
    d.bbsetaClick(d.bbseta);
    d.bbsetaClick(d.bbseta); // "C.B."
    RespondeMensagemContendo(dialogs, QStringLiteral("produto já inserido, deseja alterar?"),
                             mrYes);
    Digita(d, QStringLiteral("7891000071131"));
    EXPECT_EQ(d.EditCST->Text(), QStringLiteral("041"));
    EXPECT_EQ(d.EditCFOP->Text(), QStringLiteral("3102"));
    EXPECT_EQ(d.cbDIUF->Text(), QStringLiteral("TO"));
    TFormPropImportacaoIncluiItem outro(dono);
    outro.DoCreate();
    Digita(outro, QStringLiteral("7111"));
    EXPECT_EQ(outro.EditUveCod->Text(), QString::number(embalagens_[Produto1]));
    EXPECT_TRUE(outro.EditCFOP->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
