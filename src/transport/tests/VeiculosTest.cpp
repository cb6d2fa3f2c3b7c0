// The vehicle register as a user works it: plates typed in their usual forms, one vehicle per
// plate and state (also when another station stores the plate meanwhile), and the consultation.
#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/fleet/DMVei.h"
#include "transport/fleet/FormVeiculos.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class VeiculosTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasTransporte();
        for (const char *sql :
             {"update car set carveicod = null", "delete from vei",
              "insert into par (parcod, pardes, parsit) values (7310, 'EMPRESA FROTA', 'A') on "
              "conflict do nothing",
              "insert into emp (empparcod) values (7310) on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        delete FormVeiculos.data();
        EncerraTelasTeste();
    }

    static QString Linhas(const QString &sql)
    {
        QStringList linhas;
        std::unique_ptr<TQuery> q = AbreConsultaSQL(sql);
        for (; !q->Eof(); q->Next()) {
            QStringList colunas;
            for (int i = 0; i < q->FieldCount(); ++i)
                colunas << q->Fields(i).AsString();
            linhas << colunas.join(u'|');
        }
        return linhas.join(u';');
    }

    // A new vehicle typed and stored; the refusal expected, if any, answered.
    void NovoVeiculo(TFormVeiculos &f, const char *descricao, const char *placa, const char *uf,
                     const char *recusa = "")
    {
        f.tbNovo->Click();
        Digita(f.DBEditDescricao, QString::fromUtf8(descricao));
        Digita(f.DBEditPlaca, QString::fromUtf8(placa));
        Digita(f.DBEditUF, QString::fromLatin1(uf));
        Digita(f.DBEditEmpresa, QStringLiteral("7310"));
        if (*recusa)
            RespondeMensagem(dialogs, QString::fromUtf8(recusa), mrOk);
        f.tbGravar->Click();
    }

    TScriptedDialogs dialogs;
};

// Plates in the forms users type them: the dash and the blank dropped before storing and
// before comparing, a short plate refused as typed, a plate shared only across states.
TEST_F(VeiculosTest, PlacaUnicaPorEstado)
{
    TFormVeiculos &f = AbreTelaAtiva(QStringLiteral("formvei"), FormVeiculos);
    TQuery *q = f.DMVei()->QVei;
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("MANUTENÇÃO DE VEÍCULOS [v23.12.15.01]"));

    const QByteArray usada =
        QStringLiteral("A placa informada já está sendo utilizada no veículo: \r\nTRUCK AZUL")
            .toUtf8();
    struct Caso
    {
        const char *descricao, *placa, *uf, *recusa;
    };
    for (const Caso &c : {Caso{"truck azul", "abc-1234", "SP", ""},
                          Caso{"curto", "ABC123", "SP", "Placa inválida "},
                          Caso{"outro estado", "ABC1234", "MG", ""},
                          Caso{"mesmo estado", "ABC1234", "SP", usada.constData()},
                          Caso{"com espaco", "ABC 1234", "SP", usada.constData()}}) {
        NovoVeiculo(f, c.descricao, c.placa, c.uf, c.recusa);
        EXPECT_EQ(q->State(), *c.recusa ? dsInsert : dsBrowse) << c.descricao;
        if (*c.recusa)
            q->Cancel();
    }
    EXPECT_EQ(Linhas(QStringLiteral("select veides, veiplaca, veiufplaca, veiativo from vei order "
                                    "by veicod")),
              QStringLiteral("TRUCK AZUL|ABC1234|SP|A;OUTRO ESTADO|ABC1234|MG|A"));

    // Stored again unchanged, it does not collide with itself.
    f.tbAlterar->Click();
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Another station stores the plate between the check and the write: the unique index refuses
// the write and the user reads the same text naming that vehicle, with what was typed kept.
TEST_F(VeiculosTest, PlacaGravadaPorOutraEstacao)
{
    TFormVeiculos &f = AbreTelaAtiva(QStringLiteral("formvei"), FormVeiculos);
    TQuery *q = f.DMVei()->QVei;
    auto antes = q->BeforePost;
    q->BeforePost = {&f, [antes](TDataSet &d) {
                         antes(d);
                         ExecutaSQL(QStringLiteral("insert into vei (veides, veiplaca, "
                                                   "veiufplaca, veiempparcod) values "
                                                   "('DA OUTRA ESTACAO', 'XYZ9876', 'PR', 7310)"));
                     }};
    NovoVeiculo(f, "meu truck", "XYZ-9876", "PR",
                "A placa informada já está sendo utilizada no veículo: \r\nDA OUTRA ESTACAO");
    // Back in edit with what was typed, to correct the plate.
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("veides")).AsString(), QStringLiteral("MEU TRUCK"));
    EXPECT_EQ(Linhas(QStringLiteral("select veides from vei")), QStringLiteral("DA OUTRA ESTACAO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The consultation binds what is typed: a part of the plate finds it anywhere in the stored
// plate, a quote is only text, and the state narrows.
TEST_F(VeiculosTest, ConsultaPorParteDaPlaca)
{
    ExecutaSQL(QStringLiteral("insert into vei (veides, veiplaca, veiufplaca, veiempparcod) values "
                              "('UM', 'ABC1234', 'SP', 7310), ('DOIS', 'QWE1C12', 'MG', 7310), "
                              "('TRES', 'ZZZ0000', 'SP', 7310)"));
    TFormVeiculos &f = AbreTelaAtiva(QStringLiteral("formvei"), FormVeiculos);
    f.PageControl1->SetActivePage(f.TabSheetConsulta);
    auto consulta = [&](const char *placa, const char *uf) {
        f.EditFiltroPlaca->SetText(QString::fromLatin1(placa));
        f.EditFiltroUF->SetText(QString::fromLatin1(uf));
        f.bbSelecionar->Click();
        QStringList nomes;
        for (TQuery *q = f.QConsulta(); !q->Eof(); q->Next())
            nomes << q->FieldByName(QStringLiteral("veides")).AsString();
        return nomes.join(u',');
    };
    EXPECT_EQ(consulta("C12", ""), QStringLiteral("DOIS,UM"));
    EXPECT_EQ(consulta("C12", "SP"), QStringLiteral("UM"));
    EXPECT_EQ(consulta("' or '1'='1", ""), QString());
    EXPECT_EQ(consulta("", ""), QStringLiteral("DOIS,TRES,UM"));
}

// The screen with a vehicle, for the record.
TEST_F(VeiculosTest, Imagem)
{
    ExecutaSQL(QStringLiteral("insert into categoriafrota (categfrotades, categfrotacapacidade) "
                              "values ('TRUCK', 14000)"));
    TFormVeiculos &f = AbreTelaAtiva(QStringLiteral("formvei"), FormVeiculos);
    NovoVeiculo(f, "truck baú 14t", "BRA-2E19", "SP");
    EXPECT_EQ(f.DMVei()->QVei->State(), dsBrowse);
    f.resize(900, 640);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormVeiculos.png"))));
}

} // namespace
