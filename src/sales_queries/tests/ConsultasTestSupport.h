#pragma once

// Shared set-up of the order-query tests: dbvux() on this process's database with the sales
// fixture (company 1, client 20, seller 10, plans 1 and 2, collection type 1, products 100 to 102
// with packagings, book 1), a configuration row for company 1, the fiscal operations below, a
// scripted responder for the message boxes and row builders for orders, lines, instalments,
// invoices and their NF-e rows.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// A party that is no seller: sees every sale.
inline constexpr int Gerente = TFixtureVendas::Cliente;

// A temporary home folder for one test: HOME points at it and XDG_CONFIG_HOME below it while
// the object lives (the exports write to its "Desktop"); the former values come back after.
class TCasaTemporaria
{
public:
    TCasaTemporaria() : home_(qgetenv("HOME")), xdg_(qgetenv("XDG_CONFIG_HOME"))
    {
        if (!casa_.isValid())
            return;
        qputenv("HOME", casa_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", casa_.filePath(QStringLiteral("config")).toUtf8());
    }
    ~TCasaTemporaria()
    {
        if (!casa_.isValid())
            return;
        qputenv("HOME", home_);
        if (xdg_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg_);
    }
    TCasaTemporaria(const TCasaTemporaria &) = delete;
    TCasaTemporaria &operator=(const TCasaTemporaria &) = delete;

    bool Valida() const { return casa_.isValid(); }
    QString Caminho(const QString &nome) const { return casa_.filePath(nome); }

private:
    QTemporaryDir casa_;
    QByteArray home_;
    QByteArray xdg_;
};

class ConsultasTest : public ::testing::Test
{
protected:
    static constexpr int Empresa = TFixtureVendas::Empresa;
    static constexpr int Cliente = TFixtureVendas::Cliente;
    static constexpr int Usuario = TFixtureVendas::Vendedor; // a party, as the user's code is
    static constexpr int OpnfVendaC = 9001;                  // "VE", "C", "NF"
    static constexpr int OpnfVendaGC = 9002;                 // "VE", "GC", "NF"
    static constexpr int OpnfVendaG = 9003;                  // "VE", "G", "NF"
    static constexpr int OpnfTransfC = 9004;                 // "TF", "C", "NF"
    static constexpr int OpnfCupomGC = 9005;                 // "VE", "GC", "CF"

    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 1"))) {
            TFixtureVendas(dbvux()).Monta();
            ExecutaSQL(QStringLiteral(
                "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                "values (9001, 'VENDA C', 'S', 'VE', 'C', 'NF'), (9002, 'VENDA GC', 'S', 'VE', "
                "'GC', 'NF'), (9003, 'VENDA G', 'S', 'VE', 'G', 'NF'), (9004, 'TRANSF', 'S', "
                "'TF', 'C', 'NF'), (9005, 'CUPOM', 'S', 'VE', 'GC', 'CF')"));
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod, conf_usa_nfe) values "
                                      "(1, 'S')"));
        }
    }

    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        if (dbvux().InTransaction())
            dbvux().Rollback();
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Usuario;
        Sessao.Login = QStringLiteral("maria");
        for (const char *sql :
             {"delete from nfe", "delete from nfi", "delete from nf", "delete from pvs",
              "delete from pvplpg", "delete from pvi", "delete from pv",
              "update conf set conf_usa_nfe = 'S' where confempparcod = 1"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // The next message box must end with `texto` (a warning unless told otherwise).
    void EsperaMensagem(const QString &texto)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto))
                << mens.DialogText().toStdString() << "\n/ esperado: " << texto.toStdString();
            EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
            return mrOk;
        });
    }

    // The next message box must contain `texto`; answered with `resposta`.
    void Responde(const QString &texto, TModalResult resposta = mrOk)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, resposta](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto))
                << mens.DialogText().toStdString() << "\n/ esperado: " << texto.toStdString();
            return resposta;
        });
    }

    static QString Texto(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p).AsString();
    }

    static void Pedido(int pvcod, int opnf, const Variant &referencia = Variant::Null(),
                       int empresa = Empresa, const QString &sta = QStringLiteral("EX"))
    {
        ExecutaSQL(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                           "pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcanal, "
                           "pvrefpvcod, pvvlfrete) values (:0, :1, :2, :3, :4, :5, :6, "
                           ":7, 'TL', :8, 12.5)"),
            VarArrayOf({empresa, pvcod, sta, opnf, Cliente, TFixtureVendas::Vendedor,
                        TFixtureVendas::PlanoColuna3, TFixtureVendas::TipoCobranca, referencia}));
    }

    static void Item(int pvcod, int seq, int procod, int uvecod, double qtde, double vlven)
    {
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivltab, pvivlven, pvivltotal, pvivv) values (1, :0, :1, :2, "
                                  ":3, 1, :4, :4, :4, :5, :5, :6, :5)"),
                   VarArrayOf({pvcod, seq, procod, uvecod, qtde, vlven,
                               std::round(qtde * vlven * 100) / 100}));
    }

    static void Parcela(int pvcod, int parcela, const QString &vencimento, double valor)
    {
        ExecutaSQL(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, "
                                  "pvplpgdtvenc, pvplpgv) values (:0, :1, 1, cast(:2 as date), "
                                  ":3)"),
                   VarArrayOf({pvcod, parcela, vencimento, valor}));
    }

    // An issued invoice of company 1 to the client (number = code, series "1").
    static void Nota(int nfcod, int opnf, double credito = 0,
                     const Variant &pedido = Variant::Null())
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, "
                                  "nftccod, nfvlcreddevol, nfpvcod) values (:0, 1, :1, :0, '1', "
                                  ":2, 'FT', 'P', :3, :4, :5, :6, :7)"),
                   VarArrayOf({nfcod, Cliente, opnf, TFixtureVendas::Vendedor,
                               TFixtureVendas::PlanoColuna1, TFixtureVendas::TipoCobranca, credito,
                               pedido}));
    }

    TScriptedDialogs dialogs;
};

// The search screens' grid (DBGridB, with its key-press and column-enter handlers): keys typed
// one by one, and the column of a field entered.
template <class F> void DigitaNaBusca(F &f, const QString &teclas)
{
    for (QChar c : teclas) {
        QChar k = c;
        f.DBGridBKeyPress(f.DBGridB, k);
    }
}

template <class F> void ColunaDaBusca(F &f, const char *campo)
{
    for (int i = 0; i < f.DBGridB->Columns().Count(); ++i)
        if (f.DBGridB->Columns()[i]->FieldName() == QLatin1String(campo)) {
            f.DBGridB->SetSelectedIndex(i);
            f.DBGridBColEnter(f.DBGridB);
            return;
        }
    ADD_FAILURE() << "sem coluna " << campo;
}
