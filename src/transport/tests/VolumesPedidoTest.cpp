/*
 * Checks the volumes, weights and carrier data of orders and the packing data of invoices, first
 * through the services and then through the three screens over them. The fixtures build on
 * VolumesPedidoTest, which lays down partners, packagings and orders; the screen fixtures open a
 * form on that data and delete it before the base teardown. The tests change rows through a
 * service or the screen's buttons and read them back with plain SQL. Dialog answers are queued
 * before the click that needs them, and a change made through another connection plays the second
 * station.
 */
#include "sales/tests/RegrasPedidoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/volumes/EtiquetasVolume.h"
#include "transport/volumes/FormManVol.h"
#include "transport/volumes/FormManVolumePedido.h"
#include "transport/volumes/FormTranspPedido.h"
#include "transport/volumes/ServicoVolumesNota.h"
#include "transport/volumes/ServicoVolumesPedido.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

using V = TServicoVolumesPedido;

// Orders of company 1 for the volumes and carrier screens: one client, two carriers, a product
// with three packagings of known weights.
class VolumesPedidoTest : public RegrasPedidoTest
{
protected:
    static constexpr int ClienteVol = 5911;
    static constexpr int TranspA = 5912;
    static constexpr int TranspB = 5913;

    void SetUp() override
    {
        // The orders let go of their carriers before the forn rows are deleted, so none still
        // points at a deleted row, and both steps come ahead of the base set up.
        for (const char *sql :
             {"update pv set pvtranspparcod = null", "delete from forn where forparcod >= 5000"})
            ExecutaSQL(QString::fromLatin1(sql));
        RegrasPedidoTest::SetUp();
        Cliente(ClienteVol);
        // The type 'TR' has to exist before the carriers that name it. A partner counts as a
        // carrier through its forn row, which ClienteVol does not get.
        ExecutaSQL(QStringLiteral("insert into tforn (tforcod, tfordes) values ('TR', "
                                  "'TRANSPORTADORA') on conflict do nothing"));
        for (int t : {TranspA, TranspB}) {
            Parceiro(t);
            ExecutaSQL(QStringLiteral("insert into forn (forparcod, fortforcod) values (:0, "
                                      "'TR')"),
                       t);
        }
        embalagens_ = Produto(710, {1, 6, 12});
        // Each pair is gross and net weight for the packagings of 1, 6 and 12 units, in that
        // order. The pairs differ, so a sum that took one packaging's weight for all the items
        // would give another figure.
        const double pesos[][2] = {{1.5, 1.2}, {2, 1.8}, {0.5, 0.4}};
        for (int i = 0; i < 3; ++i)
            ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = :0, uvepesoliq = :1 "
                                      "where uvecod = :2"),
                       VarArrayOf({Variant(pesos[i][0]), Variant(pesos[i][1]),
                                   Variant(embalagens_[size_t(i)])}));
    }

    // An order of the client with one item per packaging given (attended quantity 2, 3, 1 …).
    void PedidoVol(int pvcod, const QString &sta, int itens = 1)
    {
        Pedido(pvcod, sta, OpnfGerencial, ClienteVol);
        // Each item takes the packaging and the attended quantity at its own position, so itens
        // may be 3 at most. All three together weigh 1.5 × 2 + 2 × 3 + 0.5 × 1 = 9.5 gross.
        const double atendidas[] = {2, 3, 1};
        for (int i = 0; i < itens; ++i)
            Item(pvcod, i + 1, 710, embalagens_[size_t(i)], 1, 5, atendidas[i]);
    }

    // Invoice 123 of the client for order 441, no volumes of its own (nfvol 0, nfnumvol 4), with
    // two items.
    int NotaVol()
    {
        // The key comes from the returning clause, as the items and the callers need the generated
        // nfcod. Order 441 is just a code on the invoice: the tests that use it never create that
        // order.
        const int nf =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                           "nfserie, nfopnfcod, nfsta, nfvol, nfnumvol, "
                                           "nfpvcod) values (1, :0, 123, '1', :1, 'FT', 0, "
                                           "4, 441) returning nfcod"),
                            VarArrayOf({Variant(ClienteVol), Variant(OpnfGerencial)}))
                .AsInteger();
        for (int i = 0; i < 2; ++i)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiuvemult, nfiqtde, nfivl) values (:0, :1, 710, :2, 1, 2, "
                                      "10)"),
                       VarArrayOf({Variant(nf), Variant(i + 1), Variant(embalagens_[size_t(i)])}));
        return nf;
    }

    static QList<int> Lista(const TFiltroTranspPedido &f)
    {
        // Statement and parameters are both built from the same filter and have to match each
        // other. The codes keep the order of the list, so the comparisons check the sorting too.
        auto q = AbreConsultaSQL(V::RetornaSQL(f), V::Parametros(f));
        QList<int> codigos;
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
        return codigos;
    }

    static QString Transporte(int pvcod)
    {
        // concat_ws drops null columns, so an order whose delivery date was cleared gives two
        // parts, the carrier and 30.00, and not an empty third one.
        return RetornaValorSQL(QStringLiteral("select concat_ws('|', pvtranspparcod, "
                                              "pvvlfreteentrega, cast(pvdtentrega as date)) from "
                                              "pv where pvempparcod = 1 and pvcod = :0"),
                               pvcod)
            .AsString();
    }

    std::vector<int> embalagens_;
};

// The proposed weights: the order's own when above 0, else the sums over all its items of the
// packaging's weight times the attended quantity; the save writes what was typed.
TEST_F(VolumesPedidoTest, PesosPropostosEGravacao)
{
    PedidoVol(401, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvpesobruto = 120 where pvcod = 401"));
    PedidoVol(402, QStringLiteral("AA"), 3);

    // The two weights fall back one by one: order 401 keeps its own gross 120 while its net, never
    // filled, is worked out from the item.
    TVolumesPedido p = V::LerPedido(401, 1);
    EXPECT_DOUBLE_EQ(p.PesoBruto, 120);
    EXPECT_DOUBLE_EQ(p.PesoLiquido, 2.4); // no net weight of its own: 1.2 × 2
    p = V::LerPedido(402, 1);
    EXPECT_DOUBLE_EQ(p.PesoBruto, 1.5 * 2 + 2 * 3 + 0.5 * 1);
    EXPECT_DOUBLE_EQ(p.PesoLiquido, 1.2 * 2 + 1.8 * 3 + 0.4 * 1);
    EXPECT_EQ(V::LerPedido(402, 2).Pedido, 0); // another company's order of that code

    // Volumes, gross and net follow the order and the company. The reading after it then proposes
    // the stored 150, as a weight above 0 takes precedence over the 1.5 × 2 = 3 of the item.
    V::GravarVolumes(401, 1, 4, 150, 140);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws('|', pvvol, pvpesobruto, "
                                             "pvpesoliq) from pv where pvcod = 401"))
                  .AsString(),
              QStringLiteral("4|150|140"));
    EXPECT_DOUBLE_EQ(V::LerPedido(401, 1).PesoBruto, 150);
}

// The search finds only the company's outgoing orders neither invoiced nor deleted; an order
// invoiced on another station after it was found refuses the save and keeps its weights.
TEST_F(VolumesPedidoTest, BuscaEPedidoFaturado)
{
    // Order 415 has the same status as 411 but this operation of nature 'E', which is what the
    // search must leave it out for.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta) values (9011, 'COMPRA', 'E', 'CO', 'G') on conflict do "
                              "nothing"));
    PedidoVol(411, QStringLiteral("AA"));
    PedidoVol(412, QStringLiteral("FT"));
    PedidoVol(413, QStringLiteral("EX"));
    PedidoVol(414, QStringLiteral("MT"));
    Pedido(415, QStringLiteral("AA"), 9011, ClienteVol);
    // The pattern is bound as text, so '41%' matches the order codes that start with 41; the five
    // orders all do, and just the status and the operation decide.
    auto q = AbreConsultaSQL(V::SqlBuscaPedidos(1), QStringLiteral("41%"));
    QList<int> achados;
    for (q->First(); !q->Eof(); q->Next())
        achados << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(achados, (QList<int>{411, 414}));
    EXPECT_TRUE(AbreConsultaSQL(V::SqlBuscaPedidos(2), QStringLiteral("41%"))->IsEmpty());

    // The order is open when the search runs and becomes 'FT' only now, so the save has to look at
    // the status in the database and not at what was found.
    TCommandBatch fatura(TestDatabase::OutraEstacao());
    fatura.Add(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 411"));
    fatura.Execute();
    try {
        V::GravarVolumes(411, 1, 2, 99, 98);
        // Reached only when the save did not throw; without it a save that went through would not
        // be reported here.
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), V::TextoPedidoIndisponivel());
    }
    EXPECT_NE(
        RetornaValorSQL(QStringLiteral("select pvpesobruto from pv where pvcod = 411")).AsFloat(),
        99);
}

// The carrier screen's filters, every one bound: statuses, delivery date given or not, the
// carrier, the period by entry or delivery date; the fallback weight sums each item's own
// packaging weight times its attended quantity.
TEST_F(VolumesPedidoTest, FiltrosDaListaDeTransporte)
{
    // The orders spread over the filters: 422 has a carrier and a delivery date, 425 was entered
    // 30 days ago, and 423 and 424 have statuses outside the first four.
    PedidoVol(421, QStringLiteral("AA"), 3);
    PedidoVol(422, QStringLiteral("MT"));
    PedidoVol(423, QStringLiteral("FT"));
    PedidoVol(424, QStringLiteral("EX"));
    PedidoVol(425, QStringLiteral("AP"));
    const QDate hoje = QDate::currentDate();
    ExecutaSQL(QStringLiteral("update pv set pvdtentrega = current_date + 10, pvtranspparcod = "
                              ":0 where pvcod = 422"),
               TranspA);
    ExecutaSQL(QStringLiteral("update pv set pvcadhorario = current_date - 30 where pvcod = 425"));

    const QList<QString> quatro{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"),
                                QStringLiteral("MT")};
    // Starts from any date and the four statuses, and lets muda change just what a case is about.
    // De and Ate are today in it but count only when QualquerData is false.
    auto filtro = [&](auto muda) {
        TFiltroTranspPedido f;
        f.QualquerData = true;
        f.De = f.Ate = hoje;
        f.Status = quatro;
        muda(f);
        return f;
    };
    struct Caso
    {
        const char *nome;
        TFiltroTranspPedido f;
        QList<int> esperados;
    };
    // Expected codes come in list order. In 'com FT' the status 'EX' is asked for too, yet 424
    // stays out: a deleted order is not listed even when its status is given. The last case passes
    // one status with quotes and a comma inside; it must stay a single unknown value, as splitting
    // it into MT and AA would list 421 and 422.
    const Caso casos[] = {
        {"quatro primeiros", filtro([](auto &) {}), {421, 422, 425}},
        {"nenhum status", filtro([](auto &f) { f.Status.clear(); }), {}},
        {"só MT", filtro([](auto &f) { f.Status = {QStringLiteral("MT")}; }), {422}},
        {"com FT",
         filtro([](auto &f) { f.Status << QStringLiteral("FT") << QStringLiteral("EX"); }),
         {421, 422, 423, 425}},
        {"não informada",
         filtro([](auto &f) { f.DataEntrega = TFiltroTranspPedido::NaoInformada; }),
         {421, 425}},
        {"informada",
         filtro([](auto &f) { f.DataEntrega = TFiltroTranspPedido::Informada; }),
         {422}},
        {"transportadora", filtro([](auto &f) { f.Transportadora = TranspA; }), {422}},
        {"outra transportadora", filtro([](auto &f) { f.Transportadora = TranspB; }), {}},
        {"lançados hoje", filtro([](auto &f) { f.QualquerData = false; }), {421, 422}},
        {"entrega em 10 dias",
         filtro([&](auto &f) {
             // Within a period by delivery date the orders without one drop out, so 422, with its
             // date ten days ahead, is alone. With De and Ate on the same day the period still
             // covers that day.
             f.QualquerData = false;
             f.PorEntrega = true;
             f.De = f.Ate = hoje.addDays(10);
         }),
         {422}},
        {"status com aspas", filtro([](auto &f) { f.Status = {QStringLiteral("MT\",\"AA")}; }), {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Lista(c.f), c.esperados);
    }

    // The first case lists 421 first, whose own weight is not filled, so the list shows the sum
    // over its items: 3 + 6 + 0.5 = 9.5.
    auto q = AbreConsultaSQL(V::RetornaSQL(casos[0].f), V::Parametros(casos[0].f));
    EXPECT_EQ(q->FieldByName(QStringLiteral("pvcod")).AsInteger(), 421);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("pesobruto")).AsFloat(), 9.5);
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("transpdes")).AsString(),
              QStringLiteral("PARCEIRO %1").arg(TranspA));
    EXPECT_EQ(RetornaValorSQL(V::SqlTransportadora(), TranspB).AsString(),
              QStringLiteral("PARCEIRO %1").arg(TranspB));
    // ClienteVol is a partner with no forn row, so the carrier lookup gives it no name.
    EXPECT_TRUE(RetornaValorSQL(V::SqlTransportadora(), ClienteVol).AsString().isEmpty());
}

// The save writes carrier, freight and delivery date of the changed rows; a row another station
// changed since it was listed refuses the whole save and nothing is written.
TEST_F(VolumesPedidoTest, GravacaoDoTransporte)
{
    PedidoVol(431, QStringLiteral("AA"));
    PedidoVol(432, QStringLiteral("AA"));
    const QDate entrega(2026, 12, 20);
    // The Lido fields stay at their defaults, which agree with an order that has no transport data
    // yet; that is why the first save is accepted.
    auto linha = [&](int pv, int transp) {
        TTransportePedido l;
        l.Pedido = pv;
        l.Empresa = 1;
        l.Transportadora = Variant(transp);
        l.Frete = Variant(12.5);
        l.Entrega = Variant(entrega);
        return l;
    };
    V::GravarTransporte({linha(432, TranspB), linha(431, TranspA)});
    EXPECT_EQ(Transporte(431), QStringLiteral("%1|12.50|2026-12-20").arg(TranspA));
    EXPECT_EQ(Transporte(432), QStringLiteral("%1|12.50|2026-12-20").arg(TranspB));

    // Read as the list holds them now, then 432 changed on another station.
    auto relida = [&](int pv, int transp) {
        // Takes the row's present values as the ones read, then sets freight 30 and no date as the
        // new ones, so the save has both sides to compare.
        TTransportePedido l = linha(pv, transp);
        auto q = AbreConsultaSQL(QStringLiteral("select pvtranspparcod, pvvlfreteentrega, "
                                                "pvdtentrega from pv where pvempparcod = 1 and "
                                                "pvcod = :0"),
                                 pv);
        l.LidoTransportadora = q->Fields(0).Value();
        l.LidoFrete = q->Fields(1).Value();
        l.LidaEntrega = q->Fields(2).Value();
        l.Frete = Variant(30);
        l.Entrega = Variant::Null();
        return l;
    };
    // Both rows have to be read before the other station writes: 432 is then held with freight
    // 12.50 while the table gets 7. The carriers are swapped between the orders, so a written row
    // would show.
    const QList<TTransportePedido> linhas{relida(431, TranspB), relida(432, TranspA)};
    TCommandBatch muda(TestDatabase::OutraEstacao());
    muda.Add(QStringLiteral("update pv set pvvlfreteentrega = 7 where pvcod = 432"));
    muda.Execute();
    try {
        V::GravarTransporte(linhas);
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), V::TextoAlteradoOutraEstacao(432));
    }
    EXPECT_FALSE(dbvux().InTransaction());
    // Row 431 comes first and has no conflict, but it keeps its old values, as the refusal of 432
    // covers the whole save.
    EXPECT_EQ(Transporte(431), QStringLiteral("%1|12.50|2026-12-20").arg(TranspA));
    EXPECT_EQ(Transporte(432), QStringLiteral("%1|7.00|2026-12-20").arg(TranspB));

    // Putting 12.5 back makes the table agree with the values read, and the same list is accepted:
    // the check compares values, so the change in between no longer counts.
    ExecutaSQL(QStringLiteral("update pv set pvvlfreteentrega = 12.5 where pvcod = 432"));
    V::GravarTransporte(linhas);
    EXPECT_EQ(Transporte(431), QStringLiteral("%1|30.00").arg(TranspB));
    EXPECT_EQ(Transporte(432), QStringLiteral("%1|30.00").arg(TranspA));
}

using N = TServicoVolumesNota;

// An invoice's packing data: volumes from nfnumvol when nfvol is 0; the save writes volumes,
// weights and the kind upper-cased; an NF-e authorised on another station after it was read
// is refused under the invoice's lock and nothing is written; its labels still print.
TEST_F(VolumesPedidoTest, VolumesDaNota)
{
    ExecutaSQL(QStringLiteral("update par set parfan = 'MERCADO BOM' where parcod = :0"),
               ClienteVol);
    const int nf = NotaVol();
    TVolumesNota n = N::Ler(nf);
    EXPECT_EQ(n.Numero, 123);
    EXPECT_EQ(n.Pedido, 441);
    EXPECT_DOUBLE_EQ(n.Volumes, 4);
    auto itens = AbreConsultaSQL(N::SqlItens(), nf);
    EXPECT_EQ(itens->FieldByName(QStringLiteral("qtitem")).AsInteger(), 2);
    const TEtiquetaVolume etiqueta = DadosEtiquetaVolume(n.Numero, n.Cliente);
    EXPECT_EQ(etiqueta.Fantasia, QStringLiteral("MERCADO BOM"));
    auto busca = AbreConsultaSQL(N::SqlBusca(1), QStringLiteral("12%"));
    EXPECT_EQ(busca->FieldByName(QStringLiteral("nfcod")).AsInteger(), nf);

    n.Volumes = 6;
    n.PesoBruto = 80.5;
    n.PesoLiquido = 75;
    n.Especie = QStringLiteral("caixa");
    N::Gravar(n);
    const QString sqlLido = QStringLiteral("select concat_ws('|', nfvol, nfpesobruto, nfpesoliq, "
                                           "nfespecievolume) from nf where nfcod = :0");
    EXPECT_EQ(RetornaValorSQL(sqlLido, nf).AsString(), QStringLiteral("6|80.5|75|CAIXA"));
    EXPECT_FALSE(N::EnviadaReceita(nf));

    TCommandBatch autoriza(TestDatabase::OutraEstacao());
    autoriza.Add(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, "
                                "'135260000000001')"),
                 Variant(nf));
    autoriza.Execute();
    // n still comes from the reading before the authorisation, so nothing in it tells of the
    // change; Gravar has to find the nfe row itself.
    n.Volumes = 9;
    try {
        N::Gravar(n);
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), N::TextoNotaEnviada());
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(RetornaValorSQL(sqlLido, nf).AsString(), QStringLiteral("6|80.5|75|CAIXA"));
    EXPECT_TRUE(N::EnviadaReceita(nf));

    // The print modes: the print manager gets the order, the Zebra engine one item.
    QStringList pedidos;
    // Both functions registered here capture local lists by reference, so they are taken out again
    // below before the lists go away.
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &params) {
        pedidos << operacao + QLatin1Char('|') + params;
        return true;
    });
    QStringList zebra;
    RegistrarImpressaoEtiquetas(
        [&](int layout, const QList<TZebraItem> &itens, int intervalo, const TLogEtiquetas &) {
            for (const TZebraItem &i : itens)
                zebra << QStringLiteral("%1|%2|%3|%4")
                             .arg(layout)
                             .arg(i.Codigo)
                             .arg(i.Quantidade)
                             .arg(intervalo);
        });
    EXPECT_TRUE(N::ImprimirGrafico(n));
    try {
        N::ImprimirZebra(n, 0, {});
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), N::TextoSemLayoutZebra());
    }
    EXPECT_TRUE(N::ImprimirZebra(n, 7, {}));
    RegistrarGerenciadorImpressao({});
    RegistrarImpressaoEtiquetas({});
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("ETIQUETA_VOLUME|P_PVCOD=441")});
    // Layout 7, the invoice's key as the code, 1 label and an interval of 1000. The quantity is 1
    // although n.Volumes is 9.
    EXPECT_EQ(zebra, QStringList{QStringLiteral("7|%1|1|1000").arg(nf)});

    // Layout 31 holds a count, 32 holds null and 99 does not exist; the last two both read as 0
    // labels per line.
    ExecutaSQL(QStringLiteral("insert into confgetiq (confgetiqid, confgetiqdes, confgetiqce) "
                              "values (31, 'DUAS', 2), (32, 'VAZIA', null) on conflict do "
                              "nothing"));
    EXPECT_EQ(EtiquetasPorLinha(31), 2);
    EXPECT_EQ(EtiquetasPorLinha(32), 0);
    EXPECT_EQ(EtiquetasPorLinha(99), 0);
    // Neither a missing layout nor one without a count may reach the printer choice, which is why
    // no form answer is prepared here.
    for (int layout : {0, 32}) {
        try {
            N::ImprimirCaracter(n, layout, true);
            ADD_FAILURE() << "printer asked for layout " << layout;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), TextoSemEtiquetasPorLinha());
        }
    }
}

namespace {

// The order volumes screen driven offscreen.
class FormManVolumePedidoTest : public VolumesPedidoTest
{
protected:
    void SetUp() override
    {
        VolumesPedidoTest::SetUp();
        // Failures that the scripted dialogs report become test failures, so they show up even
        // when the test itself compares nothing about the dialog.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Sessao.CodigoEmpresa = 1;
    }

    void TearDown() override
    {
        // The pointer is checked because the screen may not be open any more. It is deleted before
        // the base teardown, and before dialogs_ goes, which lives until the fixture is destroyed.
        if (FormManVolumePedido)
            delete FormManVolumePedido.data();
        ProcessaLiberacoes();
        VolumesPedidoTest::TearDown();
    }

    TFormManVolumePedido &Abre()
    {
        // escopo is a named local so that it lasts through MostrarForm; an unnamed temporary would
        // end before the screen is shown.
        TEscopoAberturaTela escopo(QStringLiteral("formmanvolumepedido"));
        TFormManVolumePedido *tela = MostrarForm(FormManVolumePedido);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    TScriptedDialogs dialogs_;
};

} // namespace

// An order with its own gross weight 120 shows 120; "Não" to the question keeps it, "Sim"
// stores the typed 150 and the screen browses again.
TEST_F(FormManVolumePedidoTest, AlteraPesoBruto)
{
    PedidoVol(451, QStringLiteral("AA"), 2);
    ExecutaSQL(QStringLiteral("update pv set pvpesobruto = 120 where pvcod = 451"));
    TFormManVolumePedido &tela = Abre();
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
    tela.AbrePedido(451);
    EXPECT_EQ(tela.EditPesoBruto->Text(), QStringLiteral("120"));
    EXPECT_EQ(tela.EditPesoLiq->Text(), QStringLiteral("7,8")); // 1.2 × 2 + 1.8 × 3
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("PARCEIRO %1").arg(ClienteVol));
    EXPECT_EQ(tela.QPvi->RecordCount(), 2);
    tela.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath("FormManVolumePedido.png"));
    ASSERT_TRUE(tela.tbAlterar->isEnabled());
    tela.tbAlterar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_FALSE(tela.tbBuscar->isEnabled());
    tela.EditPesoBruto->SetText(QStringLiteral("150"));
    tela.EditVolumes->SetText(QStringLiteral("3"));
    // The answer is queued ahead of the click, as the question is asked inside Click(). The typed
    // values must outlive the "Não": the next save stores them without typing again.
    RespondeMensagem(dialogs_, QStringLiteral("Tem certeza que deseja salvar? "), mrNo);
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.Editando());
    RespondeMensagem(dialogs_, QStringLiteral("Tem certeza que deseja salvar? "), mrYes);
    tela.tbGravar->Click();
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws('|', pvvol, pvpesobruto) from pv "
                                             "where pvcod = 451"))
                  .AsString(),
              QStringLiteral("3|150"));
    EXPECT_EQ(tela.EditPesoBruto->Text(), QStringLiteral("150"));
}

// The menu key opens the screen once; a second request brings the same screen back.
TEST_F(FormManVolumePedidoTest, AbrePeloMenu)
{
    RegistrarTelasTransporte();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmanvolumepedido")));
    ASSERT_TRUE(FormManVolumePedido);
    TFormManVolumePedido *primeira = FormManVolumePedido.data();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmanvolumepedido")));
    EXPECT_EQ(FormManVolumePedido.data(), primeira);
}

namespace {

// The invoice volumes screen driven offscreen.
class FormManVolTest : public FormManVolumePedidoTest
{
protected:
    void TearDown() override
    {
        // AlteraEImprime registers a function that captures one of its locals by reference and
        // does not remove it, so it is taken out here, also when an ASSERT leaves the test early.
        RegistrarGerenciadorImpressao({});
        if (FormManVol)
            delete FormManVol.data();
        FormManVolumePedidoTest::TearDown();
    }

    TFormManVol &AbreNotas()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formmanvol"));
        TFormManVol *tela = MostrarForm(FormManVol);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }
};

} // namespace

// The invoice shows its packing volumes (nfnumvol when nfvol is 0) and item count; the typed
// values are saved; once its NF-e is authorised it is refused for alteration and still printed.
TEST_F(FormManVolTest, AlteraEImprime)
{
    const int nf = NotaVol();
    TFormManVol &tela = AbreNotas();
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
    EXPECT_FALSE(tela.tbImprimir->isEnabled());
    tela.AbreNota(nf);
    EXPECT_EQ(tela.EditNota->Text(), QStringLiteral("123"));
    EXPECT_EQ(tela.EditVolumes->Text(), QStringLiteral("4"));
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("PARCEIRO %1").arg(ClienteVol));
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Quantidade de Itens:  2"));
    tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormManVol.png"));

    ASSERT_TRUE(tela.tbAlterar->isEnabled());
    tela.tbAlterar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_FALSE(tela.tbImprimir->isEnabled());
    tela.EditVolumes->SetText(QStringLiteral("5"));
    tela.EditPesoBruto->SetText(QStringLiteral("12,5"));
    tela.EditEspecie->SetText(QStringLiteral("caixa"));
    // No answer is queued: unlike the order screen, this save asks no question. The comma typed in
    // 12,5 arrives as 12.5 in the table, and the kind in capitals.
    tela.tbGravar->Click();
    EXPECT_FALSE(tela.Editando());
    const QString sqlLido = QStringLiteral("select concat_ws('|', nfvol, nfpesobruto, "
                                           "nfespecievolume) from nf where nfcod = :0");
    EXPECT_EQ(RetornaValorSQL(sqlLido, nf).AsString(), QStringLiteral("5|12.5|CAIXA"));

    ExecutaSQL(QStringLiteral("update nf set nfmodelo = '55' where nfcod = :0"), nf);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, "
                              "'135260000000001')"),
               nf);
    RespondeMensagem(dialogs_, TServicoVolumesNota::TextoNotaEnviada(), mrOk);
    tela.tbAlterar->Click();
    EXPECT_FALSE(tela.Editando());

    QStringList pedidos;
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &params) {
        pedidos << operacao + QLatin1Char('|') + params;
        return true;
    });
    // With the mode combo untouched the request goes to the print manager, by the invoice's order
    // code 441.
    tela.tbImprimir->Click();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("ETIQUETA_VOLUME|P_PVCOD=441")});
    tela.ComboModo->SetItemIndex(2);
    RespondeMensagem(dialogs_, TServicoVolumesNota::TextoSemLayoutZebra(), mrOk);
    tela.tbImprimir->Click();

    // "Caracter": a cancelled printer choice prints nothing and keeps "1a. Impressão".
    ExecutaSQL(QStringLiteral("insert into confgetiq (confgetiqid, confgetiqdes, confgetiqce) "
                              "values (41, 'UMA', 1) on conflict do nothing"));
    // Layout 41 has 1 label per line, which gets it past the check on labels per line and as far
    // as the printer choice, where the answer is to cancel.
    tela.ComboModo->SetItemIndex(1);
    tela.EditLayout->SetText(QStringLiteral("41"));
    tela.CheckPrimeira->SetChecked(true);
    dialogs_.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    tela.tbImprimir->Click();
    EXPECT_TRUE(tela.CheckPrimeira->Checked());

    // "+" asks the dispatcher for the label layout register, not built in this version.
    RespondeMensagem(dialogs_, MensagemTelaIndisponivel, mrOk);
    tela.BtnNovoLayout->Click();
}

// The menu key (also the billing screen's "Manutenção de volumes - NF") opens the screen once;
// the classic item "Controle de volumes" brings the same screen back.
TEST_F(FormManVolTest, AbrePeloMenu)
{
    RegistrarTelasTransporte();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmanvol")));
    ASSERT_TRUE(FormManVol);
    TFormManVol *primeira = FormManVol.data();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formmanvol")));
    EXPECT_EQ(FormManVol.data(), primeira);
    QWidget janela;
    auto *item =
        CriaMenuClassico(&janela)->findChild<TMenuItem *>(QStringLiteral("venfatctrlvolumes"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(FormManVol.data(), primeira);
    EXPECT_TRUE(primeira->isVisible());
}

namespace {

// The carrier screen driven offscreen.
class FormTranspPedidoTest : public FormManVolumePedidoTest
{
protected:
    void TearDown() override
    {
        if (FormTranspPedido)
            delete FormTranspPedido.data();
        FormManVolumePedidoTest::TearDown();
    }

    TFormTranspPedido &AbreTransporte()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formtransppedido"));
        TFormTranspPedido *tela = MostrarForm(FormTranspPedido);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    static QList<int> Listados(TFormTranspPedido &tela)
    {
        // Each call searches again with the filters as they stand and leaves the cursor past the
        // last row, so a test that edits must position it first.
        tela.tbBuscar->Click();
        QList<int> codigos;
        for (tela.QPv->First(); !tela.QPv->Eof(); tela.QPv->Next())
            codigos << tela.QPv->FieldByName(QStringLiteral("pvcod")).AsInteger();
        return codigos;
    }
};

} // namespace

// The screen's filters reach the list ("Marcar/Desmarcar" over the first four statuses); the
// typed carrier, freight and delivery date of a row are saved after the question.
TEST_F(FormTranspPedidoTest, FiltraEGrava)
{
    PedidoVol(431, QStringLiteral("AA"));
    PedidoVol(432, QStringLiteral("MT"));
    PedidoVol(433, QStringLiteral("FT"));
    ExecutaSQL(QStringLiteral("update pv set pvdtentrega = current_date where pvcod = 432"));
    TFormTranspPedido &tela = AbreTransporte();
    EXPECT_TRUE(tela.cbMarcarDesmarcar->Checked());
    EXPECT_FALSE(tela.Status.last()->Checked());
    EXPECT_FALSE(tela.tbAlterar->isEnabled());
    // Any date is chosen so that the period plays no part; 433 is missing from the lists because
    // 'FT' is not ticked at first, nor by the box for the first four.
    tela.cbQualquerData->SetChecked(true);
    EXPECT_EQ(Listados(tela), (QList<int>{431, 432}));
    // Item 2 asks for orders without a delivery date, which leaves 431, as 432 has today's. Item 0
    // takes the condition away again.
    tela.ComboDtEntrega->SetItemIndex(2);
    EXPECT_EQ(Listados(tela), QList<int>{431});
    tela.ComboDtEntrega->SetItemIndex(0);
    tela.cbMarcarDesmarcar->SetChecked(false);
    EXPECT_EQ(Listados(tela), QList<int>{});
    tela.Status[3]->SetChecked(true);
    EXPECT_EQ(Listados(tela), QList<int>{432});
    tela.cbMarcarDesmarcar->SetChecked(true);
    EXPECT_EQ(Listados(tela), (QList<int>{431, 432}));
    tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormTranspPedido.png"));

    // Kept to show later that the save leaves alone a row nobody edited.
    const QString intocado = Transporte(432);
    ASSERT_TRUE(tela.tbAlterar->isEnabled());
    tela.tbAlterar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_FALSE(tela.tbBuscar->isEnabled());
    tela.QPv->First();
    tela.DBGrid1->SetFocus();
    // The selection moves from column 8 to column 10 around the typed code, as a user leaving the
    // cell would, and the carrier's name has to be there before the row is posted.
    tela.DBGrid1->SetSelectedIndex(8);
    tela.QPv->Edit();
    tela.QPv->FieldByName(QStringLiteral("pvtranspparcod")).SetAsInteger(TranspB);
    tela.DBGrid1->SetSelectedIndex(10);
    EXPECT_EQ(tela.QPv->FieldByName(QStringLiteral("transpdes")).AsString(),
              QStringLiteral("PARCEIRO %1").arg(TranspB));
    tela.QPv->FieldByName(QStringLiteral("pvvlfreteentrega")).SetAsFloat(35.5);
    tela.QPv->FieldByName(QStringLiteral("pvdtentrega"))
        .SetAsDateTime(QDateTime(QDate(2026, 12, 20), QTime()));
    tela.QPv->Post();
    // Two messages follow the click, the question and then the confirmation, so the answers are
    // queued in that order.
    RespondeMensagem(
        dialogs_, QStringLiteral("Tem certeza que deseja gravar as alterações realizadas?"), mrYes);
    RespondeMensagem(dialogs_, QStringLiteral("Alterações gravadas com sucesso"), mrOk);
    tela.tbGravar->Click();
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(Transporte(431), QStringLiteral("%1|35.50|2026-12-20").arg(TranspB));
    EXPECT_EQ(Transporte(432), intocado);

    // A row changed on another station meanwhile refuses the save; the typed value stays.
    tela.tbAlterar->Click();
    // 432 is the last row. Its values were read by the list before the other station's update, so
    // the freight on record no longer matches when the save compares them.
    tela.QPv->Last();
    tela.QPv->Edit();
    tela.QPv->FieldByName(QStringLiteral("pvvlfreteentrega")).SetAsFloat(9);
    tela.QPv->Post();
    TCommandBatch outra(TestDatabase::OutraEstacao());
    outra.Add(QStringLiteral("update pv set pvvlfreteentrega = 1 where pvcod = 432"));
    outra.Execute();
    RespondeMensagem(
        dialogs_, QStringLiteral("Tem certeza que deseja gravar as alterações realizadas?"), mrYes);
    RespondeMensagemContendo(dialogs_, V::TextoAlteradoOutraEstacao(432), mrOk);
    tela.tbGravar->Click();
    EXPECT_TRUE(tela.Editando());
    EXPECT_DOUBLE_EQ(tela.QPv->FieldByName(QStringLiteral("pvvlfreteentrega")).AsFloat(), 9);
}
