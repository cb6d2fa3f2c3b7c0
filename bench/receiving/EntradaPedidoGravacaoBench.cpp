// Posting a 500-item entry against a purchase order (three instalments, two new batches per
// item) with the screen's "&Gravar" against a floor doing the same work bare: the statements the
// posting sent (recorded through the statement trace on a first posting that the commit
// refused, so that nothing of it stands) sent again by bare libpq in one pipeline,
// each repeated text prepared once, the number sequences the posting drew put back first so
// that the same keys are written, and ending with a rollback in place of the commit.
// Alternated round by round (which side goes first alternating too), medians.
// ORVALEK_BENCH_ROUNDS sets the rounds (5). A GoogleTest program on a copy of the test template
// (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_entrada_pedido_gravacao_bench

#include "BaseEntradaBench.h"
#include "GravacaoComandosBench.h"
#include "GravacaoReproduzidaBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL2.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNFPedCompra.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <vector>

namespace {

constexpr int Itens = 500, Empresa = 5001;

void MontaBase()
{
    MontaBaseEntrada(
        Itens,
        {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcpr, "
         "opnfcped) values (5925, 'COMPRA PEDIDO', 'E', 'CO', 'G', 'A', 'S', 'N')",
         "insert into tc (tccod, tcdes) values (5903, 'DUPLICATA')",
         "create sequence if not exists seq_cpr5001",
         "update conf set conf_usa_controledelote = 'S', confprorrogauto = 'N', "
         "confusaratualizentrada = 'N' where confempparcod = 5001"});
}

// An open order of 10 boxes of 6 of each product at 60,00, in three instalments.
int Pedido()
{
    const int pedido = RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, "
                                                      "pcforparcod, pcopnfcod, pctipofrete) "
                                                      "values (5001, 'AA', 5901, 5925, 'F') "
                                                      "returning pccod"))
                           .AsInteger();
    ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, "
                              "pciuveun, pciuvemult, pciqtde, pcivl) select 5001, :0, g, g, 'CX', "
                              "6, 10, 60 from generate_series(20001, 20000 + :1) g"),
               VarArrayOf({pedido, Itens}));
    ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, "
                              "pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 9000, 5903, "
                              "'2030-01-10'), (5001, :0, 2, 12000, 5903, '2030-02-10'), (5001, "
                              ":0, 3, 9000, 5903, '2030-03-10')"),
               pedido);
    return pedido;
}

// The screen with a new entry numbered `numero` from a new order, every line received whole
// in two new batches of 5 boxes.
TFormNFPedCompra *NovaEntrada(TScriptedDialogs &dialogs, int numero)
{
    const int pedido = Pedido();
    auto *f = new TFormNFPedCompra;
    f->Show();
    dialogs.AnswerForm("TFormL2", [pedido](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pccod"), pedido));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f->tbNovo->Click();
    for (f->QueryPCI->First(); !f->QueryPCI->Eof(); f->QueryPCI->Next()) {
        f->QueryPCI->Edit();
        f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(10);
        f->QueryPCI->Post();
    }
    f->tbCalcular->Click();
    EXPECT_TRUE(f->ControleLote());
    for (f->QueryNFI->First(); !f->QueryNFI->Eof(); f->QueryNFI->Next()) {
        const int produto = f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsInteger();
        for (const char *lado : {"A", "B"}) {
            const QString lote = QStringLiteral("L%1%2").arg(numero).arg(QLatin1String(lado));
            f->QLote->Append();
            f->QLote->FieldByName(QStringLiteral("ltid")).SetAsInteger(0);
            f->QLote->FieldByName(QStringLiteral("ltnumero")).SetAsString(lote);
            f->QLote->FieldByName(QStringLiteral("ltprocod")).SetAsInteger(produto);
            f->QLote->FieldByName(QStringLiteral("ltempparcod")).SetAsInteger(Empresa);
            f->QLote->Post();
            f->QNfiLote->Append();
            auto l = [f](const char *c) -> TField & {
                return f->QNfiLote->FieldByName(QString::fromLatin1(c));
            };
            l("nfiltnumero").SetAsString(lote);
            l("nfiltprocod").SetAsInteger(produto);
            l("nfiltuvessegcod").SetAsInteger(0);
            l("nfiltuvemult").SetAsFloat(6);
            l("nfiltid").SetAsInteger(0);
            l("nfiltqtde").SetAsFloat(5);
            f->QNfiLote->Post();
        }
    }
    const QDate hoje = DataHoraServidor().date();
    auto nf = [f](const char *c) -> TField & {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    };
    nf("nfnum").SetAsInteger(numero);
    nf("nfserie").SetAsString(QStringLiteral("1"));
    nf("nfdemi").SetAsDateTime(QDateTime(hoje.addDays(-5), QTime(0, 0)));
    nf("nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-2), QTime(0, 0)));
    return f;
}

void Fecha(TFormNFPedCompra *f)
{
    if (f->QueryNF->State() != dsBrowse)
        f->QueryNF->Cancel();
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(EntradaPedidoGravacaoBench, QuinhentosItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);

    // The recorded posting: refused by its commit, so that its keys stay free for the floor.
    TGravacaoReproduzida gravada(conn, QStringLiteral("true"));
    {
        TScriptedDialogs dialogs;
        TFormNFPedCompra *f = NovaEntrada(dialogs, 900);
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &m) {
            EXPECT_TRUE(m.DialogText().contains(QStringLiteral("recusada")))
                << m.DialogText().toStdString();
            return mrOk;
        });
        gravada.Grava([f] { f->tbGravar->Click(); });
        Fecha(f);
    }

    const int rodadas = RodadasBench(5);
    TRodadasReproduzidas medidas(gravada, "posting");
    for (int r = 0; r < rodadas + 1; ++r) {
        TScriptedDialogs dialogs;
        dialogs.OnFailure = [](const QString &texto) {
            ADD_FAILURE() << "message: " << texto.toStdString();
        };
        TFormNFPedCompra *f = NovaEntrada(dialogs, 1000 + r);
        // The statistics a working database's autovacuum keeps (this young database is not
        // visited within the run): without them the program's connection keeps the plans it
        // made on the near-empty batch tables, a sequential read of estlote per batch movement
        // growing round by round.
        ExecutaSQL(QStringLiteral("analyze"));
        medidas.Rodada(r, [f] {
            f->tbGravar->Click();
            EXPECT_EQ(f->QueryNF->State(), dsBrowse);
        });
        Fecha(f);
    }
    PQfinish(conn);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfilote join nf on nfcod = "
                                             "nfilotenfcod where nfempparcod = 5001"))
                  .AsInteger(),
              Itens * 2 * (rodadas + 1));
    medidas.Resumo(QStringLiteral("Posting a %1-item entry against its order (3 instalments, 2 "
                                  "batches an item)")
                       .arg(Itens)
                       .toUtf8()
                       .constData());
}
