#include "registrations/FormRep.h"
#include "CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Panel.h"

namespace {

// Representative 8300 of supplier 8200; municipality 9900001.
class FormRepTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        for (const char *sql : {
                 "insert into mun values (9900001, 'CAMPINAS', 'SP')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod) values (8200, "
                 "'FORNECEDOR', 'F', '*', 9900001), (8300, 'REPRESENTANTE', 'R', '*', 9900001)",
                 "insert into forn (forparcod) values (8200)",
                 "insert into rep values (8300)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        if (FormRep)
            delete FormRep.data();
        EncerraTelasTeste();
        for (const char *sql :
             {"delete from fcr where fcrrepparcod >= 8300",
              "delete from pc where pcrepparcod >= 8300",
              "delete from fornrep where fornrep_forparcod = 8200",
              "delete from rep where repparcod >= 8300", "delete from forn where forparcod = 8200",
              "delete from par where parcod >= 8200", "delete from mun where muncod = 9900001"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static int Conta(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    static void Mostra(TFormRep &f, int codigo)
    {
        f.QueryRep->Close();
        f.QueryRep->Params()[0].SetValue(Variant(codigo));
        f.QueryRep->Open();
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormRepTest, NovoRepresentanteTemFantasiaIgualAoNomeELinhaEmRep)
{
    TFormRep &f = AbreTelaAtiva(QStringLiteral("formrep"), FormRep);
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("REPRESENTANTE DE FORNECEDOR [v26.08.06.01]"));
    ExecutaSQL(QStringLiteral("select setval('seq_par', 8309)"));
    Clica(f.tbNovo);
    f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
    Digita(f.DBEditParDes, QStringLiteral("NOVO REPRESENTANTE"));
    Digita(f.DBEditParMunCod, QStringLiteral("9900001"));
    f.DBEditParDes->SetFocus();
    Clica(f.tbGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep join par on parcod = repparcod where "
                                   "repparcod = 8310 and parfan = 'NOVO REPRESENTANTE'")),
              1);
    EXPECT_EQ(f.QueryRep->State(), dsBrowse);
}

TEST_F(FormRepTest, RepresentanteEmUsoNaoEExcluido)
{
    TFormRep &f = AbreTelaAtiva(QStringLiteral("formrep"), FormRep);
    const struct
    {
        const char *uso;
        const char *limpa;
        const char *mensagem;
    } casos[] = {
        {"insert into fcr values (1, 8200, 1, 8300)", "delete from fcr where fcrrepparcod = 8300",
         "Representante está sendo utilizado em Categorias do Fornecedor!"},
        {"insert into pc (pcrepparcod) values (8300)", "delete from pc where pcrepparcod = 8300",
         "Representante está sendo utilizado em Pedidos de Compra!"},
        {"insert into fornrep values (8200, 8300)",
         "delete from fornrep where fornrep_repparcod = 8300",
         "Representante está sendo utilizado em Fornecedores!"},
    };
    for (const auto &c : casos) {
        ExecutaSQL(QString::fromUtf8(c.uso));
        Mostra(f, 8300);
        RespondeMensagem(dialogs, QString::fromUtf8(c.mensagem), mrOk);
        Clica(f.tbExcluir);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.mensagem;
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep where repparcod = 8300")), 1);
        ExecutaSQL(QString::fromUtf8(c.limpa));
    }
    Mostra(f, 8300);
    RespondeMensagem(dialogs, QString(), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep where repparcod = 8300")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8300")), 1);
}

} // namespace
