// Saving a 500-item import invoice (a freight bill with its title, three instalments) through
// TServicoNFImportacao::Gravar against a floor doing the same work bare: the statements and
// function calls the save sent (recorded on a first save that the commit refused, so that
// nothing of it stands) sent again by bare libpq in one transaction, in one pipeline, each
// repeated text prepared once, the number sequences the save drew put back first so that the
// same keys are written, and ending with a rollback in place of the commit. The recorded save
// numbers its invoice in a series of its own, so that its number never meets the rounds'.
// Alternated round by round (which side goes first alternating too), medians; the save's round
// trips. ORVALEK_BENCH_ROUNDS sets the rounds (5), ORVALEK_BENCH_STATEMENTS lists the recorded
// statements by count. A GoogleTest program on a copy of the test template (never registered
// with ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/receiving/receiving_importacao_gravacao_bench

#include "BaseEntradaBench.h"
#include "GravacaoComandosBench.h"
#include "GravacaoReproduzidaBench.h"
#include "MedidasBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Alocador.h"
#include "platform/rtl/Exceptions.h"
#include "receiving/imports/DMImportacao.h"
#include "receiving/imports/ServicoNFImportacao.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Itens = 500, Empresa = 5001, Operacao = 5961, OperacaoGravada = 5962;

void MontaBase()
{
    MontaBaseEntrada(
        Itens,
        {"insert into par (parcod, pardes, parcnpjcpf) values (5902, 'TRANSPORTADORA', "
         "'12345678000195')",
         "insert into forn (forparcod) values (5902)",
         "insert into topnf (topnfcod, topnfdes) values ('IM', 'IMPORTACAO'), ('CT', 'FRETE') on "
         "conflict do nothing",
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcpr, "
         "opnfcv, opnfcped, opnfbloqest, opnfesp, opnftipoemissaonf) values (5961, 'IMPORTACAO', "
         "'E', 'IM', 'G', 'A', 'S', 'S', 'N', 'S', 'NF', 'P'), (5962, 'IMPORTACAO GRAVADA', 'E', "
         "'IM', 'G', 'A', 'S', 'S', 'N', 'S', 'NF', 'P')",
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfcpr, "
         "opnftrat) values (5963, 'FRETE', 'E', 'CT', 'G', 'A', 'S', 'G')",
         "insert into tc (tccod, tcdes) values (5903, 'BOLETO')",
         "insert into lay (laycod, laydes, laymodelo) values (5970, 'IMPORTACAO', '55'), (5971, "
         "'GRAVADA', '55')",
         "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (5001, 5970, 0, '1'), "
         "(5001, 5971, 0, '9')",
         "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (5001, 5961, 5970), (5001, "
         "5962, 5971)",
         "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'LIVRO 1', 'SP', 5001) on "
         "conflict do nothing",
         "insert into preco (precolpcod, precoprocod, precovlvendaatual) select 1, g, 30 from "
         "generate_series(20001, 20500) g",
         "update uve_base set uvedispentr = 'S' where uveprocod between 20001 and 20500",
         "create sequence if not exists seq_cpr5001"});
}

// A new invoice of `operacao` of 500 boxes of 6 (2 each at 150,00, ICMS 10 %), the freight bill
// numbered `conhecimento` of 300,00 and three instalments, in the data module.
void Preenche(TDMImportacao &dm, TServicoNFImportacao &servico, int operacao, int conhecimento)
{
    servico.Novo();
    const auto nf = [&dm](const char *c) -> TField & {
        return dm.QNF->FieldByName(QString::fromLatin1(c));
    };
    nf("nfopnfcod").SetAsInteger(operacao);
    dm.CarregaOperacao();
    nf("nfparcod").SetAsInteger(5901);
    const QDateTime ontem(DataHoraServidor().date().addDays(-1), QTime(0, 0));
    nf("nfdtemi").SetAsDateTime(ontem);
    nf("nfdtsai").SetAsDateTime(ontem);
    nf("nfvol").SetAsFloat(Itens);
    nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
    nf("nfnumeracaovolume").SetAsString(QStringLiteral("1 A 500"));
    for (int i = 0; i < Itens; ++i) {
        dm.QNFI->Append();
        const auto item = [&dm](const char *c) -> TField & {
            return dm.QNFI->FieldByName(QString::fromLatin1(c));
        };
        item("nfiseq").SetAsInteger(i + 1);
        item("nfiprocod").SetAsInteger(20001 + i);
        item("nfiuvecod").SetAsInteger(20001 + i);
        item("nfiuvedes").SetAsString(QStringLiteral("CAIXA"));
        item("nfiuveun").SetAsString(QStringLiteral("CX"));
        item("nfiuvemult").SetAsFloat(6);
        item("nfiqtde").SetAsFloat(2);
        item("nfivl").SetAsFloat(150);
        item("nfialiqicms").SetAsFloat(10);
        item("nfibcicms").SetAsFloat(150);
        item("nfivlicms").SetAsFloat(15);
        item("nfiimpdecimportnum").SetAsString(QStringLiteral("2612345678"));
        item("nfiimpnumadicao").SetAsInteger(1 + i / 100);
        dm.QNFI->Post();
    }
    for (const auto &[c, v] : {std::pair{"nfvlpro", 150.0 * Itens},
                               {"nfvl", 150.0 * Itens},
                               {"nfbcicms", 150.0 * Itens},
                               {"nfvlicms", 15.0 * Itens}})
        nf(c).SetAsFloat(v);
    for (const char *c : {"nfbcicmsst", "nfvlicmsst", "nfvlfrete", "nfvlseguro", "nfvldesc",
                          "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
        nf(c).SetAsFloat(0);
    dm.QNFOD->Append();
    const auto od = [&dm](const char *c) -> TField & {
        return dm.QNFOD->FieldByName(QString::fromLatin1(c));
    };
    od("nfodopnfcod").SetAsInteger(5963);
    od("nfodforparcod").SetAsInteger(5902);
    od("nfodnum").SetAsInteger(conhecimento);
    od("nfodserie").SetAsString(QStringLiteral("1"));
    od("nfodvc").SetAsFloat(300);
    od("nfodtccod").SetAsInteger(5903);
    od("nfoddemi").SetAsDateTime(ontem);
    od("nfoddvenc").SetAsDateTime(ontem.addDays(30));
    dm.QNFOD->Post();
    for (int p = 1; p <= 3; ++p) {
        dm.QCPRPg->Append();
        dm.QCPRPg->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(p);
        dm.QCPRPg->FieldByName(QStringLiteral("cprpgv")).SetAsFloat(25000);
        dm.QCPRPg->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(5903);
        dm.QCPRPg->FieldByName(QStringLiteral("cprpgdvenc")).SetAsDateTime(ontem.addDays(30 * p));
        dm.QCPRPg->Post();
    }
}

// A data module and its service with a new invoice filled in.
struct TNota
{
    std::unique_ptr<TDMImportacao> dm = std::make_unique<TDMImportacao>();
    TServicoNFImportacao servico{QStringLiteral("ENTRADA DE IMPORTAÇÃO [bench]"), dm.get()};
    TNota(int operacao, int conhecimento) { Preenche(*dm, servico, operacao, conhecimento); }
};

} // namespace

TEST(ImportacaoGravacaoBench, QuinhentosItens)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    MontaBase();
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);

    // The recorded save: refused by its commit, so that its keys stay free for the floor; it
    // numbers its invoice in its own series ("9").
    TGravacaoReproduzida gravada(conn, QStringLiteral("new.nfserie = '9'"));
    {
        TNota nota(OperacaoGravada, 1);
        gravada.Grava([&nota] {
            try {
                nota.servico.Gravar(0, 0);
                ADD_FAILURE() << "a gravação gravada foi confirmada";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("recusada")))
                    << e.Message().toStdString();
            }
        });
    }

    const int rodadas = RodadasBench(5);
    TRodadasReproduzidas medidas(gravada, "save");
    for (int r = 0; r < rodadas + 1; ++r) {
        TNota nota(Operacao, 100 + r);
        medidas.Rodada(r, [&nota, r] {
            nota.servico.Gravar(0, 0);
            EXPECT_EQ(nota.dm->QNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), r + 1);
        });
    }
    PQfinish(conn);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfi join nf on nfcod = "
                                             "nfinfcod where nfempparcod = 5001 and nfsta = "
                                             "'NA'"))
                  .AsInteger(),
              Itens * (rodadas + 1));
    medidas.Resumo(QStringLiteral("Saving a %1-item import invoice (a freight bill, 3 "
                                  "instalments)")
                       .arg(Itens)
                       .toUtf8()
                       .constData());
}
