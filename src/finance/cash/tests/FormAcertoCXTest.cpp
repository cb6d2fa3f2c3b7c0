// The cash adjustment TFormAcertoCX, opened by its key and driven offscreen against the test
// database: the summary of what a register holds, the money pair (a drawer fund, a negative
// balance), the shortfall type's open documents turned into vouchers and handed over, and the
// refusals that write nothing.
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormAcertoCX.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"

namespace {

constexpr int TipoFalta = 8621;  // collection type of cash shortfalls
constexpr int TipoCheque = 8622; // documents that change holder

class FormAcertoCXTest : public CaixaTest
{
protected:
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        CriaTiposTransferencia();
        for (const char *sql :
             {"insert into tc (tccod, tcdes, tctdoc, tclancx) values (8621, 'FALTA DE CAIXA', "
              "'DC', 'N'), (8622, 'CHEQUE', 'CH', 'N') on conflict do nothing",
              "update conf set confcontadebtransfcx = 8664, confcontacredtransfcx = 8663 where "
              "confempparcod = 5001",
              "update par set parfan = 'ANA' where parcod = 5601"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        CaixaTest::SetUp();
        for (const char *sql :
             {"delete from docs", "delete from cde",
              "delete from doc where doccod between 7801 "
              "and 7899",
              "delete from confconta",
              "insert into confconta (confcontacod, confconta_tc_falta) values (1, 8621)"})
            ExecutaSQL(QString::fromLatin1(sql));
        Sessao.CodigoUsuario = ClienteB;
    }

    void TearDown() override
    {
        delete FormAcertoCX.data();
        CaixaTest::TearDown();
    }

    static void Documento(int codigo, int tipoCobranca, const char *status, double valor)
    {
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "doctccod, docdonocxcod, docdlan, docfunparcod) values (:0, "
                                  "5001, 'CRC', :1, :2, :3, 7601, '2026-05-05 10:00', 5601)"),
                   VarArrayOf({Variant(codigo), Variant(QString::fromLatin1(status)),
                               Variant(valor), Variant(tipoCobranca)}));
    }

    // The screen loaded for the shop register up to D6, destination the bank.
    TFormAcertoCX *Carrega()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formacertocx")));
        TFormAcertoCX *f = FormAcertoCX.data();
        if (!f)
            return nullptr;
        f->EditCXOrig->SetText(QString::number(Loja));
        f->DtFech->SetDate(D6);
        f->DtConc->SetDate(D7);
        f->tbNovo->Click();
        f->EditCXDest->SetText(QString::number(Banco));
        return f;
    }

    void Acerta(TFormAcertoCX *f)
    {
        EsperaMensagem(QStringLiteral("Tem certeza que deseja acertar caixa?"), MENS_CONFIRMACAO,
                       mrYes);
        f->tbGravar->Click();
    }

    static QString Pares()
    {
        return RetornaValorSQL(
                   QStringLiteral(
                       "select string_agg(concat_ws(':', cxmvtipo, cxmvcxcod, cxmvv, "
                       "cxmv_conta_id, cxmv_d_conc, cxmvobs, (select m.cxmvcxcod from cxmv m "
                       "where m.cxmvcod = x.cxmvdoccod)), ',' order by cxmvcod) from cxmv x "
                       "where cxmvtcxmvcod = 9602"))
            .AsString();
    }
};

} // namespace

// Without documents or balance the summary is empty and "&Acertar" writes nothing; without a
// register "&Novo" asks for one.
TEST_F(FormAcertoCXTest, ResumoVazioNaoGravaNada)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formacertocx")));
    EsperaMensagem(QStringLiteral("Selecione o caixa a ser acertado."));
    FormAcertoCX->tbNovo->Click();
    TFormAcertoCX *f = Carrega();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->QueryCob->IsEmpty());
    EXPECT_EQ(f->PanelTotal->Caption(), QStringLiteral("Total: 0,00"));
    Acerta(f);
    EXPECT_FALSE(f->Carregado());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv")).AsInteger(), 0);
}

// The money line: a drawer fund equal to the balance leaves a pair of 0,00; a negative balance
// moves the other way round with positive amounts; each half names the other.
TEST_F(FormAcertoCXTest, ParDeDinheiro)
{
    Mov(7901, Loja, 100, D5);
    TFormAcertoCX *f = Carrega();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->QueryCob->RecordCount(), 1);
    EXPECT_EQ(f->QueryCob->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("DINHEIRO (SALDO EM CAIXA)"));
    f->QueryCob->Edit();
    f->QueryCob->FieldByName(QStringLiteral("vlgaveta")).SetAsFloat(100);
    f->QueryCob->Post();
    Acerta(f);
    EXPECT_EQ(Pares().toStdString(),
              std::string("D:7601:0.00:8664:2026-05-07:ACERTO-Deb.Transf-Cx.Dest:7602:7602,C:"
                          "7602:0.00:8663:2026-05-07:ACERTO-Cred.Transf-Cx.Orig:7601:7601"));

    ExecutaSQL(QStringLiteral("delete from cxmvs"));
    ExecutaSQL(QStringLiteral("delete from cxmv"));
    Mov(7902, Loja, -30, D5);
    f = Carrega();
    ASSERT_TRUE(f);
    Acerta(f);
    EXPECT_EQ(Pares().toStdString(),
              std::string("D:7602:30.00:8664:2026-05-07:ACERTO-Cred.Transf-Cx.Orig:7601:7601,C:"
                          "7601:30.00:8663:2026-05-07:ACERTO-Deb.Transf-Cx.Dest:7602:7602"));
}

// Documents: the shortfall type's open documents launched up to the day become vouchers and,
// like the cheques, change holder; a settled one and one launched later stay as they were.
TEST_F(FormAcertoCXTest, DocumentosDaFaltaEDoCheque)
{
    Documento(7801, TipoFalta, "LA", 50);
    Documento(7802, TipoFalta, "BA", 20);
    Documento(7803, TipoCheque, "LA", 70);
    Documento(7804, TipoCheque, "LA", 5);
    ExecutaSQL(QStringLiteral("update doc set docdlan = '2026-05-09' where doccod = 7804"));
    TFormAcertoCX *f = Carrega();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->QueryCob->RecordCount(), 2);
    EXPECT_EQ(f->PanelTotal->Caption(), QStringLiteral("Total: 120,00"));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja acertar caixa?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("Sera lançado um vale para o funcionário \r\nANA no valor de "
                                  "R$50,00"),
                   MENS_INFORMACAO);
    f->tbGravar->Click();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(doccod || ':' || doctipo || ':' "
                                             "|| docdonocxcod || ':' || (docdonousuparcod is not "
                                             "distinct from 5602), ',' order by doccod) from doc "
                                             "where doccod between 7801 and 7899"))
                  .AsString(),
              QStringLiteral("7801:CRV:7602:true,7802:CRC:7601:false,7803:CRC:7602:true,7804:CRC:"
                             "7601:false"));
    EXPECT_EQ(Pares(), QString());
}

// A closed destination (or origin) on the reconciliation day refuses with nothing written.
TEST_F(FormAcertoCXTest, CaixaFechadoNaConciliacao)
{
    Mov(7901, Loja, 100, D5);
    Documento(7803, TipoCheque, "LA", 70);
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, "
                              "7602, '2026-05-07')"));
    TFormAcertoCX *f = Carrega();
    ASSERT_TRUE(f);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja acertar caixa?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa de destino fechado."));
    f->tbGravar->Click();
    EXPECT_TRUE(f->Carregado());
    EXPECT_EQ(Pares(), QString());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select docdonocxcod from doc where doccod = 7803"))
                  .AsInteger(),
              Loja);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormAcertoCX.png")).isEmpty());
}
