// The cost adjustment screen on the sales fixture: the selection's filters, the costs written
// into the stock rows (each on its own company key, only what changed) and the apply refused
// when another workstation changed a listed cost.
#include "PrecosVendasTestSupport.h"

#include "core/forms/FormMens.h"
#include "core/listings/FormL.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PageControl.h"
#include "products/FormAjusteCusto.h"
#include "testsupport/TestDatabase.h"

#include <cmath>
#include <limits>

namespace {

class AjusteCustoTest : public PrecosVendasTest
{
protected:
    static void SetUpTestSuite()
    {
        PrecosVendasTest::SetUpTestSuite();
        // What a product needs to be listed: a department and a main supplier; company 2 stocks
        // the same products. Costs: company 1 at 5 (real) and 4 (purchase), company 2 at 7 and 6.
        for (const char *sql :
             {"insert into depp (deppcod, deppdes) values (1, 'MERCEARIA')",
              "update pro set prodeppcod = 1",
              "insert into par (parcod, pardes) values (30, 'FORNECEDOR UM')",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) select e, 30, "
              "procod, 'P' from pro, (values (1), (2)) v(e)",
              "insert into est (estempparcod, estprocod, estqtde, estqtderes) select 2, "
              "estprocod, 0, 0 from est where estempparcod = 1",
              "update est set estcustoreal = 5 + 2 * (estempparcod - 1), estcustocompra = 4 + 2 "
              "* (estempparcod - 1)",
              "update pro set proncm = null where procod = 101"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update est set estcustoreal = 5 + 2 * (estempparcod - 1), "
                                  "estcustocompra = 4 + 2 * (estempparcod - 1)"));
        PrecosVendasTest::TearDown();
    }

    // The row of the product and company, with the new costs typed (NaN: left empty).
    static void Digita(TFormAjusteCusto &f, int produto, int empresa, double real, double compra)
    {
        TQuery &q = *f.QueryPro;
        bool achou = false;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("procod")).AsInteger() == produto &&
                q.FieldByName(QStringLiteral("estempparcod")).AsInteger() == empresa) {
                achou = true;
                break;
            }
        ASSERT_TRUE(achou) << produto << "/" << empresa;
        q.Edit();
        if (!std::isnan(real))
            q.FieldByName(QStringLiteral("ncustoreal")).SetAsFloat(real);
        if (!std::isnan(compra))
            q.FieldByName(QStringLiteral("ncustocompra")).SetAsFloat(compra);
        q.Post();
    }

    // Every stock row's costs: "company/product:real/purchase", in key order.
    static QString Custos()
    {
        return Valor(QStringLiteral("select string_agg(estempparcod || '/' || estprocod || ':' || "
                                    "estcustoreal::float8 || '/' || estcustocompra::float8, ' ' "
                                    "order by estempparcod, estprocod) from est"));
    }

    void Aplica(const QString &resposta)
    {
        RespondeMensagem(dialogs,
                         QStringLiteral("Tem certeza que deseja aplicar as modificações nos "
                                        "Custos?"),
                         mrYes);
        RespondeMensagem(dialogs, resposta, mrOk);
    }

    static constexpr double Nada = std::numeric_limits<double>::quiet_NaN();
};

} // namespace

// The company preset lists its rows only; a real cost changed writes only the real cost, a
// purchase cost only the purchase cost, a value set back writes nothing (the row is not even
// touched); the query closes after the apply. Without a company every company's row is listed
// and written on its own key.
TEST_F(AjusteCustoTest, AplicaSoOQueMudouNaLinhaDaEmpresa)
{
    TFormAjusteCusto &f = Abre(QStringLiteral("formajustecusto"), FormAjusteCusto);
    EXPECT_EQ(f.EditEmpCod->Text(), QStringLiteral("1"));
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("EMPRESA UM"));
    f.tbSelecionar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabProdutos);
    EXPECT_EQ(Linhas(*f.QueryPro, {QStringLiteral("procod"), QStringLiteral("estempparcod"),
                                   QStringLiteral("uvedes"), QStringLiteral("empdes")}),
              QStringList({QStringLiteral("100|1|UNIDADE|EMPRESA UM"),
                           QStringLiteral("101|1|UNIDADE|EMPRESA UM"),
                           QStringLiteral("102|1|UNIDADE|EMPRESA UM")}));
    const QString xmin102 = Valor(QStringLiteral("select xmin::text from est where estempparcod "
                                                 "= 1 and estprocod = 102"));
    Digita(f, 100, 1, 7.5, Nada);
    Digita(f, 101, 1, Nada, 3.25);
    Digita(f, 102, 1, 5, 4);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("alterado")).AsString(), QStringLiteral("N"));
    Salva(f, QStringLiteral("FormAjusteCusto.png"));
    Aplica(QStringLiteral("Custo aplicado com sucesso."));
    EXPECT_TRUE(f.bbAplicarClick(f.bbAplicar));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(f.QueryPro->Active());
    EXPECT_EQ(Custos(), QStringLiteral("1/100:7.5/4 1/101:5/3.25 1/102:5/4 "
                                       "2/100:7/6 2/101:7/6 2/102:7/6"));
    EXPECT_EQ(Valor(QStringLiteral("select xmin::text from est where estempparcod = 1 and "
                                   "estprocod = 102")),
              xmin102);

    f.EditEmpCod->SetText(QString());
    f.tbSelecionar->Click();
    EXPECT_EQ(f.QueryPro->RecordCount(), 6);
    Digita(f, 101, 2, 8, Nada);
    Aplica(QStringLiteral("Custo aplicado com sucesso."));
    f.bbAplicar->Click();
    EXPECT_EQ(Custos(), QStringLiteral("1/100:7.5/4 1/101:5/3.25 1/102:5/4 "
                                       "2/100:7/6 2/101:8/6 2/102:7/6"));
}

// The filters as a table: NCM present or absent with a code, the search text, the limit (empty:
// none), the supplier, the department.
TEST_F(AjusteCustoTest, FiltrosDaSelecao)
{
    TFormAjusteCusto &f = Abre(QStringLiteral("formajustecusto"), FormAjusteCusto);
    struct Caso
    {
        const char *Nome;
        int NCM;
        const char *CodigoNCM, *Trecho, *Limite, *Fornecedor, *Departamento;
        QStringList Produtos;
    } casos[] = {
        {"todos", 0, "", "", "1000", "", "", {"100", "101", "102"}},
        {"possui NCM", 1, "", "", "1000", "", "", {"100", "102"}},
        {"sem NCM", 2, "", "", "1000", "", "", {"101"}},
        {"sem NCM com código", 2, "10063021", "", "1000", "", "", {}},
        {"código NCM", 0, "10063021", "", "1000", "", "", {"100"}},
        {"trecho", 0, "", "OLEO", "1000", "", "", {"102"}},
        {"limite 1", 0, "", "", "1", "", "", {"100"}},
        {"sem limite", 0, "", "", "", "", "", {"100", "101", "102"}},
        {"fornecedor", 0, "", "", "1000", "30", "", {"100", "101", "102"}},
        {"outro fornecedor", 0, "", "", "1000", "31", "", {}},
        {"outro departamento", 0, "", "", "1000", "", "2", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        f.cbNCM->SetItemIndex(c.NCM);
        f.EditFNCMCod->SetText(QString::fromLatin1(c.CodigoNCM));
        f.EditFBusca->SetText(QString::fromLatin1(c.Trecho));
        f.EditNumRegistros->SetText(QString::fromLatin1(c.Limite));
        f.EditFForCod->SetText(QString::fromLatin1(c.Fornecedor));
        f.EditFDepCod->SetText(QString::fromLatin1(c.Departamento));
        f.tbSelecionar->Click();
        EXPECT_EQ(Linhas(*f.QueryPro, {QStringLiteral("procod")}), c.Produtos);
    }
    // Typed quotes are searched as text, never run.
    f.EditFBusca->SetText(QStringLiteral("X' OR '1'='1"));
    f.EditNumRegistros->SetText(QStringLiteral("1000"));
    f.EditFForCod->SetText(QString());
    f.EditFDepCod->SetText(QString());
    f.EditFNCMCod->SetText(QString());
    f.cbNCM->SetItemIndex(0);
    f.tbSelecionar->Click();
    EXPECT_TRUE(f.QueryPro->IsEmpty());
}

// The PIS/COFINS situation filter: a typed code shows its description, the listing chooses
// another, and the selection keeps the products of the chosen code.
TEST_F(AjusteCustoTest, FiltroDaSituacaoPisCofins)
{
    ExecutaSQL(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
                              "cstpiscofins_regtribcod) select '06', 'ALIQUOTA ZERO', regtribcod "
                              "from regtrib on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estcstpiscofinscod = '06' where estempparcod = 1 "
                              "and estprocod = 101"));
    TFormAjusteCusto &f = Abre(QStringLiteral("formajustecusto"), FormAjusteCusto);
    f.EditFCSTPISCod->SetText(QStringLiteral("01"));
    f.EditFCSTPISCod->OnExit(f.EditFCSTPISCod);
    EXPECT_EQ(f.EditFCSTPISDes->Text(), QStringLiteral("TRIBUTAVEL"));
    f.tbSelecionar->Click();
    EXPECT_EQ(Linhas(*f.QueryPro, {QStringLiteral("procod")}),
              QStringList({QStringLiteral("100"), QStringLiteral("102")}));
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        TQuery &q = *dynamic_cast<TFormListagem &>(form).Consulta();
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), Variant(QStringLiteral("06"))));
        auto &lista = dynamic_cast<TFormL &>(form);
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    f.bbFCSTPIS->Click();
    EXPECT_EQ(f.EditFCSTPISCod->Text(), QStringLiteral("06"));
    EXPECT_EQ(f.EditFCSTPISDes->Text(), QStringLiteral("ALIQUOTA ZERO"));
    f.tbSelecionar->Click();
    EXPECT_EQ(Linhas(*f.QueryPro, {QStringLiteral("procod")}),
              QStringList({QStringLiteral("101")}));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("update est set estcstpiscofinscod = '01' where estempparcod = 1 "
                              "and estprocod = 101"));
}

// Selecting again with typed costs not applied asks: No keeps the grid and the edits, Yes
// selects again.
TEST_F(AjusteCustoTest, SelecionarDeNovoPergunta)
{
    TFormAjusteCusto &f = Abre(QStringLiteral("formajustecusto"), FormAjusteCusto);
    f.tbSelecionar->Click();
    Digita(f, 100, 1, 9, Nada);
    const QString pergunta =
        QStringLiteral("Algumas ações não foram aplicadas, tem certeza que deseja dispensá-las?");
    RespondeMensagem(dialogs, pergunta, mrNo);
    f.tbSelecionar->Click();
    EXPECT_TRUE(f.QueryPro->UpdatesPending());
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), 100));
    EXPECT_DOUBLE_EQ(f.QueryPro->FieldByName(QStringLiteral("ncustoreal")).AsFloat(), 9);
    RespondeMensagem(dialogs, pergunta, mrYes);
    f.tbSelecionar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(f.QueryPro->UpdatesPending());
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), 100));
    EXPECT_TRUE(f.QueryPro->FieldByName(QStringLiteral("ncustoreal")).IsNull());
}

// Another workstation (or a goods receipt) changes a listed cost: the whole apply is refused
// with the product named, nothing is written, and the grid keeps what was typed.
TEST_F(AjusteCustoTest, CustoAlteradoPorOutraEstacaoRecusaTudo)
{
    TFormAjusteCusto &f = Abre(QStringLiteral("formajustecusto"), FormAjusteCusto);
    f.tbSelecionar->Click();
    Digita(f, 100, 1, 8, 8);
    Digita(f, 101, 1, 9, Nada);
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update est set estcustoreal = 6 where estempparcod = 1 and estprocod = "
                       "101"));
    Aplica(QStringLiteral("O custo do produto 101 foi alterado por outro usuário. Selecione "
                          "novamente."));
    EXPECT_FALSE(f.bbAplicarClick(f.bbAplicar));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Custos(), QStringLiteral("1/100:5/4 1/101:6/4 1/102:5/4 "
                                       "2/100:7/6 2/101:7/6 2/102:7/6"));
    EXPECT_TRUE(f.QueryPro->Active());
    EXPECT_TRUE(f.QueryPro->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
}
