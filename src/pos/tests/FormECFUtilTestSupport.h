/*
 * Builds the ground the fiscal-printer screen tests stand on: fixed registrations in the test
 * database, a simulated printer installed as the workstation's, and helpers that write invoices
 * and read back what was recorded. The registrations are inserted once per suite and stay, while
 * invoices, orders and printer registrations are cleared before each test. A test usually writes
 * its data with the static helpers, opens the screen, and then checks the database row through one
 * reader and the printer's own coupon file through the other. The printer belongs to the
 * workstation once installed; the fixture keeps only a raw pointer to it.
 */
#pragma once

// What the tests of the fiscal-printer utility screen and of the coupon cancellation share: a
// company with a consumer, three products of different tax codes, an exit and an entry operation,
// two collection types; a simulated printer in a test folder installed as the workstation's; the
// invoices of the company with their items and order.

#include "pos/FormECFUtil.h"
#include "pos/RegistroTelasPDV.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/system/UtilSistema.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FisECF.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "registrations/tests/CadastrosTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace testes_ecf_util {

// These codes are repeated as literals in the SQL of SetUpTestSuite and SetUp, so a change here
// must be made there too.
constexpr int Empresa = 7961;
constexpr int Consumidor = 7962;
constexpr int Arroz = 7971;   // 17 %
constexpr int Guarana = 7972; // exempt, CST 041
constexpr int Cigarro = 7973; // substitution, CST 260
constexpr int Venda = 7981;   // exit
constexpr int Compra = 7982;  // entry
constexpr int Visa = 7991;
constexpr int Dinheiro = 7992;
const QString Serie = QStringLiteral("SIMULADOR00000000001");

// One invoice line as Nota writes it; the line total is not given but computed as quantity × unit
// price.
struct TItem
{
    int Produto;
    double Aliquota;
    const char *Cst;
    double Quantidade;
    double Unitario;
};

class FormECFUtilTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The connection must exist before the inserts. Since they skip rows already present,
        // editing a description here does not change a database that has the row.
        ConectaBancoTeste();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (7961, 'MERCEARIA ECF', "
                 "'11222333000181'), (7962, 'CONSUMIDOR FINAL', '*') on conflict do nothing",
                 "insert into emp (empparcod) values (7961) on conflict do nothing",
                 "insert into pro (procod, prodes) values (7971, 'ARROZ 5KG'), (7972, "
                 "'GUARANA'), (7973, 'CIGARRO') on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                 "values (7981, 'VENDA ECF', 'S', 'VE', 'GC', 'CF'), (7982, 'COMPRA', 'E', "
                 "'CO', 'GC', 'NF') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (7991, 'CARTAO DE CREDITO VISA'), (7992, "
                 "'DINHEIRO') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasPDV();
        DefineEmpresaSessao(Empresa);
        // Leftovers of an earlier test go first. Printer registrations are deleted for every
        // company, so a test starts with none and calls RegistraImpressora when it needs one.
        for (const char *sql : {"delete from nf where nfempparcod = 7961",
                                "delete from pv where pvempparcod = 7961", "delete from maq_ecf"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Kept before the variable is pointed at the temporary folder, so that TearDown can put it
        // back.
        homeAnterior = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", home.path().toUtf8());
        for (const char *nome : {"ecf_porta", "ecf_tipo", "ecf_velocidade"})
            GravaRegistro(QString::fromLatin1(nome), QString());
        Instala(std::make_unique<SimulatedFiscalPrinter>(pasta.path()));
    }

    void TearDown() override
    {
        // The screen goes before the printer is taken away; deleting is harmless when no test
        // opened it, as the pointer is then null.
        delete FormECFUtil.data();
        SetWorkstationFiscalPrinter(nullptr);
        qputenv("ORVALEK_HOME", homeAnterior);
        // A scripted answer nobody asked for means an expected dialog did not appear, and fails
        // the test.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EncerraTelasTeste();
    }

    // Replaces the workstation's printer, also in the middle of a test. T must derive from
    // SimulatedFiscalPrinter, and the caller gets the derived type back to set it up.
    template <class T> T *Instala(std::unique_ptr<T> impressora)
    {
        // Taken before the move, which leaves `impressora` null.
        T *p = impressora.get();
        ecf = p;
        SetWorkstationFiscalPrinter(std::move(impressora));
        return p;
    }

    static void RegistraImpressora()
    {
        ExecutaSQL(QStringLiteral("insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, "
                                  "maq_ecf_cx, maq_empparcod) values (nextval('seq_maq_ecf'), "
                                  "'SIMULADOR', :0, '1', :1)"),
                   VarArrayOf({Serie, Empresa}));
    }

    // An invoice of the company (its code); `cpf` empty: an order without consumer document.
    static int Nota(int numero, const QList<TItem> &itens, double frete = 0, int tc = Dinheiro,
                    const QString &cpf = QString(), const QString &serie = QStringLiteral("ECF"),
                    int operacao = Venda, const QDateTime &quando = QDateTime())
    {
        // One sequence value serves as both invoice code and order code, which is why :0 appears
        // again as nfpvcod below.
        const int nf =
            RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();
        // Freight plus the lines, unrounded: 2 × 10.00 and 1 × 5.00 with freight 3.00 give 28.00.
        double total = frete;
        for (const TItem &i : itens)
            total += i.Quantidade * i.Unitario;
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvecfcpf, pvnomecliente) "
                                  "values (:0, :1, :2, :3)"),
                   VarArrayOf({Empresa, nf, cpf,
                               cpf.isEmpty() ? QString() : QStringLiteral("MARIA DA SILVA")}));
        // Ten values fill the placeholders :0 to :9; :6 is the one moment used for registration,
        // issue and exit, the current time when `quando` is invalid.
        ExecutaSQL(QStringLiteral(
                       "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                       "nfopnfcod, nfsta, nfcadhorario, nfdtemi, nfdtsai, nfvl, nfvlfrete, "
                       "nftccod, nfpvcod) values (:0, :1, :2, :3, :4, :5, 'FT', :6, :6, :6, :7, "
                       ":8, :9, :0)"),
                   VarArrayOf({nf, Empresa, Consumidor, numero, serie, operacao,
                               quando.isValid() ? quando : QDateTime::currentDateTime(), total,
                               frete, tc}));
        // Incremented before use, so items are numbered from 1 in list order.
        int seq = 0;
        for (const TItem &i : itens)
            ExecutaSQL(
                QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                               "nfivlunit, nfivl, nfialiqicms, nficstcod, nfiuveun) values "
                               "(:0, :1, :2, :3, :4, :5, :6, :7, 'UN')"),
                VarArrayOf({nf, ++seq, i.Produto, i.Quantidade, i.Unitario,
                            i.Quantidade * i.Unitario, i.Aliquota, QString::fromLatin1(i.Cst)}));
        return nf;
    }

    // The coupon recorded for the invoice as "number|serial|com hora" or "...|sem hora". Nulls
    // become empty text because concat_ws would drop them and shift the fields: a row with nothing
    // filled reads "||sem hora".
    static QString Cupom(int nf)
    {
        return RetornaValorSQL(
                   QStringLiteral("select concat_ws('|', coalesce(nfecfcupom::text, ''), "
                                  "coalesce(nfecfnumserie, ''), case when "
                                  "nfecfalthorario is null then 'sem hora' else "
                                  "'com hora' end) from nfecf where nfecfnfcod = :0"),
                   nf)
            .AsString();
    }

    // Reads one JSON object per line, in file order. A file that can't be opened gives an empty
    // list, blank lines are skipped, and a line that isn't a JSON object still counts, as an empty
    // one.
    QList<QJsonObject> Cupons() const
    {
        QList<QJsonObject> cupons;
        QFile f(ecf->ArquivoCupons());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &linha : f.readAll().split('\n'))
                if (!linha.trimmed().isEmpty())
                    cupons << QJsonDocument::fromJson(linha).object();
        return cupons;
    }

    // Opens the screen with CheckQData already ticked; a test of the unticked state must clear it
    // afterwards.
    TFormECFUtil &Abre()
    {
        TFormECFUtil &f = AbreTelaAtiva(QStringLiteral("formecfutil"), FormECFUtil);
        f.CheckQData->SetChecked(true);
        return f;
    }

    TScriptedDialogs dialogs;
    // New for each test and removed with the fixture, after TearDown has uninstalled the printer
    // that works in `pasta`.
    QTemporaryDir home, pasta;
    QByteArray homeAnterior;
    // Not owned: follows the last printer given to Instala and must not be used once TearDown has
    // uninstalled it.
    SimulatedFiscalPrinter *ecf = nullptr;
};

} // namespace testes_ecf_util
