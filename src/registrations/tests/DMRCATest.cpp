// The representative data module's own statements: the debit/credit per order and per invoice,
// and the listing of every representative exported from the screen.
#include "registrations/DMRCA.h"
#include "CadastrosTestSupport.h"
#include "RCATestSupport.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "registrations/FormRCA.h"
#include "registrations/FormRCARelatorios.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

class DMRCATest : public RCATestBase
{
protected:
    void TearDown() override
    {
        for (const char *sql :
             {"delete from pvi where pvipvcod >= 9001", "delete from pv where pvcod >= 9001",
              "delete from nfi where nfinfcod >= 8011", "delete from nf where nfcod >= 8011",
              "delete from uve_base where uvecod = 8001", "delete from emp where empparcod = 8200"})
            ExecutaSQL(QString::fromLatin1(sql));
        RCATestBase::TearDown();
    }

    // The rows of a debit/credit statement for representative 8500 of company 8100 since his
    // start, as "code|sold|list|dif|perc" with two decimals.
    static QStringList Linhas(TQuery &q, const QStringList &campos)
    {
        q.Close();
        q.Params()[0].SetValue(Variant(8100));
        q.Params()[1].SetValue(Variant(8500));
        q.Params()[2].SetValue(Variant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList celulas;
            for (const QString &c : campos)
                celulas << QString::number(q.FieldByName(c).AsFloat(), 'f', 2);
            linhas << celulas.join(u'|');
        }
        q.Close();
        return linhas;
    }

    TScriptedDialogs dialogs;
};

// Orders: sold = Σ sold × attended, list = Σ list × attended, dif = sold − Σ total × attended,
// perc = dif / that base × 100 (0 on a zero base). Only sale orders of the company in AA, AP,
// MP or MT since the start count. Invoices likewise from the billing view, against its list
// value.
TEST_F(DMRCATest, DebitoCreditoPorPedidoENota)
{
    for (const char *sql : {
             "insert into par (parcod, pardes, parsit) values (8200, 'OUTRA EMPRESA', 'A')",
             "insert into emp (empparcod) values (8200)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values "
             "(8005, 'VENDA', 'S', 'VE')",
             "insert into uve_base (uvecod, uveprocod, uvetipo) values (8001, 8001, 'P')",
             // 9001 AA, 9002 AP (nothing attended), 9003 MT; 9004 invoiced (FT), 9005 an
             // exchange, 9006 another company, 9007 before the start, 9008 another
             // representative, 9009 MP.
             "insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, pvrcaparcod, pvcliparcod, "
             "pvcadhorario) values "
             "(8100, 9001, 8005, 'AA', 8500, 8601, '2024-03-01 10:00'), "
             "(8100, 9002, 8005, 'AP', 8500, 8601, '2024-03-02 10:00'), "
             "(8100, 9003, 8005, 'MT', 8500, 8601, '2024-03-03 10:00'), "
             "(8100, 9004, 8005, 'FT', 8500, 8601, '2024-03-04 10:00'), "
             "(8100, 9005, 8001, 'AA', 8500, 8601, '2024-03-05 10:00'), "
             "(8200, 9006, 8005, 'AA', 8500, 8601, '2024-03-06 10:00'), "
             "(8100, 9007, 8005, 'AA', 8500, 8601, '2019-12-31 23:59'), "
             "(8100, 9008, 8005, 'AA', 8510, 8601, '2024-03-08 10:00'), "
             "(8100, 9009, 8005, 'MP', 8500, 8601, '2020-01-01 00:00')",
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtdeate, "
             "pvivlven, pvivltab, pvivltotal) values "
             "(8100, 9001, 1, 8001, 8001, 2, 10, 12, 20), (8100, 9001, 2, 8001, 8001, 1, 5, 5, 5), "
             "(8100, 9002, 1, 8001, 8001, 0, 10, 12, 20), "
             "(8100, 9003, 1, 8001, 8001, 3, 4, 5, 12), "
             "(8100, 9004, 1, 8001, 8001, 1, 9, 9, 9), (8100, 9005, 1, 8001, 8001, 1, 9, 9, 9), "
             "(8200, 9006, 1, 8001, 8001, 1, 9, 9, 9), (8100, 9007, 1, 8001, 8001, 1, 9, 9, 9), "
             "(8100, 9008, 1, 8001, 8001, 1, 9, 9, 9), (8100, 9009, 1, 8001, 8001, 1, 6, 8, 3)",
             // 8011 two items, 8012 without list value; 8013 cancelled, 8014 another company,
             // 8015 before the start, 8016 an exchange.
             "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, "
             "nfdtemi, nfcadhorario, nfopnfcod, nfvl, nfsta) values "
             "(8011, 8100, 8601, 8500, 21, '1', '2024-03-01', '2024-03-01', 8005, 30, null), "
             "(8012, 8100, 8601, 8500, 22, '1', '2024-03-02', '2024-03-02', 8005, 15, null), "
             "(8013, 8100, 8601, 8500, 23, '1', '2024-03-03', '2024-03-03', 8005, 15, 'EX'), "
             "(8014, 8200, 8601, 8500, 24, '1', '2024-03-04', '2024-03-04', 8005, 15, null), "
             "(8015, 8100, 8601, 8500, 25, '1', '2019-12-31', '2019-12-31', 8005, 15, null), "
             "(8016, 8100, 8601, 8500, 26, '1', '2024-03-06', '2024-03-06', 8001, 15, null)",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivl, nfiqtde, nfivltabunit) values "
             "(8011, 1, 8001, 20, 2, 11), (8011, 2, 8001, 10, 1, 10), (8012, 1, 8001, 15, 1, 0), "
             "(8013, 1, 8001, 15, 1, 20), (8014, 1, 8001, 15, 1, 20), (8015, 1, 8001, 15, 1, 20), "
             "(8016, 1, 8001, 15, 1, 20)",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    TDMRCA &dm = *ObtemDMRCA();
    EXPECT_EQ(Linhas(*dm.QDCPed, {"pvcod", "ped_ven", "ped_tab", "dif", "perc_dif"}),
              QStringList({// 20 + 5 sold, 24 + 5 list, base 40 + 5
                           "9001.00|25.00|29.00|-20.00|-44.44",
                           // nothing attended: a zero base
                           "9002.00|0.00|0.00|0.00|0.00",
                           // 12 sold, 15 list, base 36
                           "9003.00|12.00|15.00|-24.00|-66.67",
                           // on the start's very moment; base 3
                           "9009.00|6.00|8.00|3.00|100.00"}));
    EXPECT_EQ(Linhas(*dm.QDCFat, {"fat_nf_num", "fat_vl", "fat_vltab", "dif", "perc_dif"}),
              QStringList({// 30 billed against 22 + 10 list
                           "21.00|30.00|32.00|-2.00|-6.25",
                           // no list value: 0
                           "22.00|15.00|0.00|15.00|0.00"}));
}

// "Exportar" on the representative screen: every representative, one row each, the commission
// kind and situation spelt out, the observations joined; no representative needs to be shown.
TEST_F(DMRCATest, RelacaoDeRCAsExportada)
{
    ExecutaSQL(QStringLiteral("update rca set rca_tipo_comissao = 'C', rcaobs1 = 'PRIMEIRA', "
                              "rcaobs3 = 'TERCEIRA' where rcaparcod = 8510"));
    TAreaDeTrabalhoTeste desktop;
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formrca")));
    TFormRCA &f = *FormRCA;
    const auto exporta = [&](int formato) {
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [formato](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            e.RadioGroup1->SetItemIndex(formato);
            e.bbSelAb->Click();
            return mrNone;
        });
        RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: "), mrOk);
        f.tbExportar->Click();
    };
    const auto arquivo = [&](const QString &extensao) {
        const QStringList achados =
            QDir(desktop.Pasta())
                .entryList({QStringLiteral("Relacao_de_RCAs *.") + extensao}, QDir::Files);
        EXPECT_EQ(achados.size(), 1) << achados.join(u',').toStdString();
        const QString nome = achados.value(0);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^Relacao_de_RCAs \\d\\d-\\d\\d-\\d{4} \\d{6}\\."))
                .match(nome)
                .hasMatch())
            << nome.toStdString();
        return desktop.Arquivo(nome);
    };

    exporta(1);
    QFile texto(arquivo(QStringLiteral("txt")));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    // The text export is written in Latin-1.
    const QStringList linhas =
        QString::fromLatin1(texto.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("Tipo_Comissao")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("JOAO VENDEDOR")) &&
                linhas[1].contains(QStringLiteral("Produto")) &&
                linhas[1].contains(QStringLiteral("Ativo")) &&
                linhas[1].contains(QStringLiteral("COMISSAO PADRAO")))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("PEDRO VENDEDOR")) &&
                linhas[2].contains(QStringLiteral("Cobrança")) &&
                linhas[2].contains(QStringLiteral("Intivo")) &&
                linhas[2].contains(QStringLiteral("PRIMEIRA TERCEIRA")))
        << linhas[2].toStdString();

    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    exporta(0);
    SetUrlOpener(abridor);
    const QJsonArray planilha =
        LeXLSX(arquivo(QStringLiteral("xlsx"))).value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(planilha.size(), 3);
    QStringList tipos;
    for (int i = 1; i < planilha.size(); ++i)
        for (const QJsonValue &c : planilha[i].toArray())
            if (c.toString() == QLatin1String("Produto") ||
                c.toString() == QStringLiteral("Cobrança"))
                tipos << c.toString();
    EXPECT_EQ(tipos, QStringList({QStringLiteral("Produto"), QStringLiteral("Cobrança")}));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
