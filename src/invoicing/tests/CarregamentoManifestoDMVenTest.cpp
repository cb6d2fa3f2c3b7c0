// The loading and manifest invoice datasets of the sales data module, driven as their screens
// drive them (context, insert/edit, post), read back from the database.
#include "LancamentoNotaTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"

#include <QMap>
#include <memory>

using namespace faturamento_teste;

namespace {

class CarregamentoTest : public LancamentoNotaBase
{
protected:
    // An invoice of the order, posted; its number.
    int NotaDoPedido(int numero, std::initializer_list<int> pedidos)
    {
        std::vector<TItemNota> itens;
        for (int p : pedidos)
            itens.push_back({Pedido(p, {{10, 1, 10}}), 10, 1, 10, 10});
        Lanca(numero, Contexto(), itens);
        return numero;
    }

    static TContextoCarregamento::TNota Linha(int numero, bool marcada, int ordem)
    {
        TContextoCarregamento::TNota n;
        n.Numero = numero;
        n.Serie = QStringLiteral("1");
        n.Empresa = Empresa;
        n.Parceiro = Cliente;
        n.Marcada = marcada;
        n.Ordenacao = ordem;
        return n;
    }

    TQuery &AbreCarregamento(int codigo)
    {
        TQuery &car = *dm_->QueryCar;
        car.Close();
        car.Params().SetValues(VarArrayOf({codigo, Empresa}));
        car.Open();
        return car;
    }
};

class ManifestoTest : public LancamentoNotaBase
{
protected:
    static constexpr int GrupoPauta = 7321;
    static constexpr int GrupoReducao = 7322;
    static constexpr int GrupoIsento = 7323;
    static constexpr int GrupoZero = 7324;

    void SetUp() override
    {
        LancamentoNotaBase::SetUp();
        ExecutaSQL(QStringLiteral(
            "insert into gt (gtcod, gtdes, gtaliqicms, gtpauta, gtpercrbcicms, gtisento, "
            "gtcfopcod, gtcst) values (7321, 'PAUTA', 17, 2.5, 0, 'N', 5102, '000'), (7322, "
            "'REDUCAO', 12, 0, 60, 'N', 5102, '020'), (7323, 'ISENTO', 17, 0, 0, 'S', 5102, "
            "'040'), (7324, 'ZERO', 0, 0, 0, 'N', 5102, '090') on conflict do nothing"));
        for (int p : {12, 13, 14, 15, 16})
            embalagens_[p] = Produto(p, {1}).front();
    }

    TQuery &NovoManifesto(int numero)
    {
        TQuery &nf = *dm_->QueryNFMF;
        nf.Close();
        nf.Params().SetValues(VarArrayOf({numero, QStringLiteral("3"), Empresa, Cliente}));
        nf.Open();
        dm_->QueryNFIMF->Close();
        dm_->QueryNFIMF->Params().SetValues(
            VarArrayOf({numero, QStringLiteral("3"), Empresa, Cliente}));
        dm_->QueryNFIMF->Open();
        nf.Append();
        nf.FieldByName(QStringLiteral("nfnum")).SetAsInteger(numero);
        nf.FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        return nf;
    }

    void Item(int produto, double qtde, double valor)
    {
        TQuery &i = *dm_->QueryNFIMF;
        i.Append();
        i.FieldByName(QStringLiteral("nfipprocod")).SetAsInteger(produto);
        i.FieldByName(QStringLiteral("nfipuvessegcod")).SetAsInteger(embalagens_[produto]);
        i.FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(qtde);
        i.FieldByName(QStringLiteral("nfivt")).SetAsFloat(valor);
        i.FieldByName(QStringLiteral("nfippcod")).SetAsInteger(0);
        i.Post();
    }
};

} // namespace

// Made on the assembly by invoices: status "FT", the two status rows on the chosen date, the
// marked invoices and every order of each linked. Edited later with one invoice unmarked: it
// and its orders are released (no loading); an invoice of another loading is left alone.
TEST_F(CarregamentoTest, PorNotasVinculaEDesvincula)
{
    NotaDoPedido(801, {901, 902});
    NotaDoPedido(802, {903});
    int abrirNotas = 0;
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorNotas;
    c.DtIDataCar = QDate(2024, 3, 5);
    c.AbrirNotas = [&abrirNotas] { ++abrirNotas; };
    c.Notas = {Linha(801, true, 1), Linha(802, true, 2)};
    TQuery &car = AbreCarregamento(0);
    car.Append();
    EXPECT_EQ(car.FieldByName(QStringLiteral("carsta")).AsString(), QStringLiteral("FT"));
    car.Post();
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    ASSERT_GT(codigo, 0);
    EXPECT_FALSE(car.UpdatesPending());
    EXPECT_EQ(
        Texto(QStringLiteral("select string_agg(carscarsta || ' ' || carsdhi || ' ' || "
                             "carsobs, ';' order by carscod) from cars where carscarcod = "
                             ":0"),
              codigo),
        QStringLiteral(
            "MT 2024-03-05 00:00:00 Carregamento Montado.;FT 2024-03-05 00:00:00 Carregamento "
            "faturado."));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || '=' || nfpvcarcod || '/' || "
                                   "nf_car_ordenacao, ',' order by nfnum) from nf")),
              QStringLiteral("801=%1/1,802=%1/2").arg(codigo));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pv where pvcarcod = :0"), codigo), 3);
    EXPECT_GT(abrirNotas, 0);
    // Totals of the loading, read while the assembly by invoices edits it.
    AbreCarregamento(codigo);
    EXPECT_EQ(car.FieldByName(QStringLiteral("Qtde")).AsInteger(), 2);

    c.Notas = {Linha(801, false, 1), Linha(802, true, 1)};
    car.Edit();
    car.Post();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || '=' || coalesce(nfpvcarcod, 0), "
                                   "',' order by nfnum) from nf")),
              QStringLiteral("801=0,802=%1").arg(codigo));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvcod || '=' || coalesce(pvcarcod, 0), "
                                   "',' order by pvcod) from pv")),
              QStringLiteral("901=0,902=0,903=%1").arg(codigo));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cars")), 2);
}

// Each invoice put into or taken out of the loading gets a status history row naming the
// loading, with its current status and the user; an invoice only listed (free, unmarked) is
// left untouched, without history.
TEST_F(CarregamentoTest, PorNotasHistoricoDasNotas)
{
    NotaDoPedido(821, {921});
    NotaDoPedido(822, {922});
    NotaDoPedido(823, {923});
    const int antes = Inteiro(QStringLiteral("select count(*) from nfs"));
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorNotas;
    c.DtIDataCar = QDate(2024, 3, 5);
    c.Notas = {Linha(821, true, 1), Linha(822, true, 2)};
    TQuery &car = AbreCarregamento(0);
    car.Append();
    car.Post();
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    c.Notas = {Linha(821, false, 1), Linha(822, true, 1), Linha(823, false, 2)};
    car.Edit();
    car.Post();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfsnfnum || ' ' || nfsnfsta || ' ' || "
                                   "nfsobs || ' ' || (nfsparcod = :0) || ' ' || (nfsdhf is "
                                   "null), ';' order by nfsnfnum, nfsdhi) from nfs where "
                                   "nfsobs like 'Nota Fiscal%'"),
                    Sessao.CodigoUsuario),
              QStringLiteral("821 FT Nota Fiscal inserida no carregamento %1 true true;"
                             "821 FT Nota Fiscal Retirada do carregamento %1 true true;"
                             "822 FT Nota Fiscal inserida no carregamento %1 true true;"
                             "822 FT Nota Fiscal inserida no carregamento %1 true true")
                  .arg(codigo));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfs")), antes + 4);
}

// Another station loaded a listed invoice between the listing and the save: nothing of the
// save is written and the invoice is named. An invoice brought from the loading it was
// listed on (the search dialog) moves to this one.
TEST_F(CarregamentoTest, PorNotasNotaTomadaPorOutraEstacao)
{
    NotaDoPedido(831, {931});
    NotaDoPedido(832, {932});
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (7701, "
                              ":0, 'FT')"),
               Empresa);
    ExecutaSQL(QStringLiteral("update nf set nfpvcarcod = 7701 where nfnum = 831"));
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorNotas;
    c.DtIDataCar = QDate(2024, 3, 5);
    c.Notas = {Linha(831, true, 1), Linha(832, true, 2)};
    TQuery &car = AbreCarregamento(0);
    car.Append();
    QString mensagem;
    dialogs.AnswerForm("TFormMens", [&mensagem](TForm &mens) {
        mensagem = mens.DialogText();
        return mrOk;
    });
    EXPECT_THROW(car.Post(), EAbort);
    EXPECT_TRUE(mensagem.endsWith(QStringLiteral("Nota(s) alterada(s) por outro usuário: 831")))
        << mensagem.toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car where carcod <> 7701")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cars")), 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || '=' || coalesce(nfpvcarcod, 0), "
                                   "',' order by nfnum) from nf")),
              QStringLiteral("831=7701,832=0"));
    EXPECT_FALSE(dbvux().InTransaction());

    // Brought by the search dialog from the loading it was on: it moves.
    c.Notas[0].CarregamentoListado = 7701;
    car.Edit();
    car.Post();
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || '=' || nfpvcarcod, ',' order by "
                                   "nfnum) from nf")),
              QStringLiteral("831=%1,832=%1").arg(codigo));
}

// A loading screen subscribed to the loading follows it: on the assembly by invoices the
// vehicle, its capacity and volume, the carrier and the driver shown for the loading it is on,
// the invoice grid's first two columns white while editing and info-coloured otherwise; on the
// assembly by orders the vehicle shown, its edit info-coloured while editing, the capacity
// edits enabled through the screen with the window's colour while editing.
TEST_F(CarregamentoTest, TelaInscritaSegueOCarregamento)
{
    for (const char *sql :
         {"insert into par (parcod, pardes) values (7601, 'TRANSPORTES RAPIDO'), (7602, 'JOAO "
          "MOTORISTA') on conflict do nothing",
          "insert into mot (motparcod) values (7602) on conflict do nothing",
          "insert into forn (forparcod) values (7601) on conflict do nothing",
          "insert into vei (veicod, veides, veiplaca, vei_capacidade, vei_volume) values (7601, "
          "'CAMINHAO BAU', 'ABC1234', 5000, 30) on conflict do nothing",
          "insert into car (carcod, carempparcod, carsta, carparcod, carveicod, carmotparcod) "
          "values (7601, 7001, 'MT', 7601, 7601, 7602)"})
        ExecutaSQL(QString::fromLatin1(sql));
    auto tela = std::make_unique<TForm>();
    QMap<QString, TEdit *> edits;
    for (const char *nome :
         {"EditVeiDes", "EditCapacidade", "EditVolume", "EditTranspDes", "EditMotDes"}) {
        auto *e = new TEdit(tela.get());
        e->setObjectName(QString::fromLatin1(nome));
        edits[QString::fromLatin1(nome)] = e;
    }
    auto *grade = new TDBGrid(tela.get());
    grade->setObjectName(QStringLiteral("DBGridNotas"));
    for (int i = 0; i < 3; ++i)
        grade->Columns().Add();
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorNotas;
    dm_->InscreveTela(dm_->QueryCar, tela.get(), true, true, true);
    TQuery &car = AbreCarregamento(7601);
    QStringList textos;
    for (TEdit *e : edits)
        textos << e->Text();
    EXPECT_EQ(textos.join(QLatin1Char('|')),
              QStringLiteral("5.000,00|JOAO MOTORISTA|TRANSPORTES RAPIDO|CAMINHAO BAU|30,00"));
    car.Edit();
    EXPECT_EQ(grade->Columns()[0]->Color(), clWhite);
    EXPECT_EQ(grade->Columns()[1]->Color(), clWhite);
    car.Cancel();
    EXPECT_EQ(grade->Columns()[0]->Color(), clInfoBk);
    EXPECT_EQ(grade->Columns()[1]->Color(), clInfoBk);
    EXPECT_NE(grade->Columns()[2]->Color(), clInfoBk);

    c.Origem = TContextoCarregamento::PorPedidos;
    QStringList capacidade;
    c.HabilitarCapacidade = [&capacidade](bool habilita, TColor cor) {
        capacidade << QStringLiteral("%1:%2").arg(habilita).arg(cor == clWindow);
    };
    edits[QStringLiteral("EditVeiDes")]->Clear();
    AbreCarregamento(7601);
    EXPECT_EQ(edits[QStringLiteral("EditVeiDes")]->Text(), QStringLiteral("CAMINHAO BAU"));
    capacidade.clear();
    car.Edit();
    EXPECT_EQ(edits[QStringLiteral("EditVeiDes")]->Color(), clInfoBk);
    EXPECT_EQ(capacidade.value(capacidade.size() - 1), QStringLiteral("1:1"));
    car.Cancel();
    EXPECT_EQ(edits[QStringLiteral("EditVeiDes")]->Color(), clBtnFace);
    EXPECT_EQ(capacidade.value(capacidade.size() - 1), QStringLiteral("0:0"));
    // A move to a row without code (a new loading, code 0 until saved) empties the screen's
    // own parts and disables the capacity edits (the insert state then enables them); a
    // loading builds its tree.
    QStringList arvore;
    c.LimparCarregamento = [&arvore] { arvore << QStringLiteral("limpa"); };
    c.MontarArvorePedidos = [&arvore](const QString &codigo) { arvore << codigo; };
    capacidade.clear();
    car.Append();
    EXPECT_EQ(arvore, QStringList{QStringLiteral("limpa")});
    EXPECT_TRUE(capacidade.contains(QStringLiteral("0:0")));
    car.Cancel();
    AbreCarregamento(7601);
    EXPECT_EQ(arvore.value(arvore.size() - 1), QStringLiteral("7601"));
    dm_->CancelaInscricaoTela(dm_->QueryCar, tela.get());
}

// Made on the assembly by orders: status "MT", no status rows; VerificarCarregamento answering
// True stops the save. Edited once it is no longer "MT": refused with its message, nothing
// changed; deleting it is refused too.
TEST_F(CarregamentoTest, PorPedidosSoAlteraMontado)
{
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorPedidos;
    bool recusa = true;
    c.VerificarCarregamento = [&recusa] { return recusa; };
    TQuery &car = AbreCarregamento(0);
    car.Append();
    EXPECT_THROW(car.Post(), EAbort);
    recusa = false;
    car.Post();
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = :0"), codigo),
              QStringLiteral("MT"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cars")), 0);

    ExecutaSQL(QStringLiteral("update car set carsta = 'MP' where carcod = :0"), codigo);
    car.Edit();
    car.FieldByName(QStringLiteral("carveicod")).SetValue(Variant::Null());
    car.FieldByName(QStringLiteral("carsta")).SetAsString(QStringLiteral("MT"));
    Responde(QStringLiteral("Este carregamento não pode ser alterado porque já foi mapeado e/ou "
                            "faturado!"));
    EXPECT_THROW(car.Post(), EAbort);
    EXPECT_EQ(Texto(QStringLiteral("select carsta from car where carcod = :0"), codigo),
              QStringLiteral("MP"));
    car.Cancel();
    ExecutaSQL(QStringLiteral("update car set carsta = 'FT' where carcod = :0"), codigo);
    Responde(QStringLiteral("Este carregamento não pode ser excluído porque já foi mapeado e/ou "
                            "faturado!"));
    EXPECT_THROW(car.Delete(), EAbort);
    EXPECT_FALSE(dbvux().InTransaction());
}

// A write the database refuses (a driver that does not exist): the user reads why, nothing
// of the loading or its invoices is kept, and the row stays pending for another try.
TEST_F(CarregamentoTest, FalhaMostraMensagemENaoGravaNada)
{
    NotaDoPedido(811, {911});
    TContextoCarregamento &c = dm_->ContextoCarregamento;
    c = TContextoCarregamento();
    c.Origem = TContextoCarregamento::PorNotas;
    c.DtIDataCar = QDate(2024, 3, 5);
    c.Notas = {Linha(811, true, 1)};
    TQuery &car = AbreCarregamento(0);
    car.Append();
    car.FieldByName(QStringLiteral("carmotparcod")).SetAsInteger(999999);
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("não cadastrado")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    EXPECT_THROW(car.Post(), EAbort);
    EXPECT_TRUE(car.UpdatesPending());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cars")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfpvcarcod is not null")), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}

// A new manifest invoice has its defaults before anything is typed; a duplicate number is
// refused; the ICMS of each kind of tax group (guideline, reduced base, exempt, rate 0, no
// group) adds up in the header; editing the header alone keeps the totals.
TEST_F(ManifestoTest, PadroesDuplicidadeICMSETotais)
{
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0 where estprocod = 12"), GrupoPauta);
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0 where estprocod = 13"), GrupoReducao);
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0 where estprocod = 14"), GrupoIsento);
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0 where estprocod = 15"), GrupoZero);
    // Product 16 has no tax group.
    TQuery &nf = NovoManifesto(3001);
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nfserie")).AsString(), QStringLiteral("3"));
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nfsta")).AsString(), QStringLiteral("IM"));
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nfopnfcod")).AsInteger(), 212);
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nftf")).AsString(), QStringLiteral("C"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (212, 'MANIFESTO', 'S', 'VE', 'G', 'NF') "
                              "on conflict do nothing"));
    Item(12, 10, 30); // guideline 2,50 x 10 = 25,00 at 17 % = 4,25
    Item(13, 1, 100); // 60 % of 100,00 = 60,00 at 12 % = 7,20; 40,00 other
    Item(14, 1, 50);  // exempt
    Item(15, 1, 20);  // rate 0: other
    Item(16, 1, 5);   // no group: other
    nf.Post();
    const QString totais =
        QStringLiteral("select nfbcicms || '/' || nfvicms || '/' || nfvisento || '/' || "
                       "nfvoutros || '/' || nfvp || '/' || nfvc from nf where nfnum = 3001");
    EXPECT_EQ(Texto(totais), QStringLiteral("85.0000/11.4500/50.0000/65.0000/205.0000/205.00"));
    EXPECT_EQ(Texto(QStringLiteral(
                  "select string_agg(nfipprocod || ':' || nfivbcicms || ':' || "
                  "nfialiqicms || ':' || nfivoutros || ':' || coalesce(nfigtcst, ''), ',' "
                  "order by nfipprocod) from nfi join nf on nfinfcod = nfcod "
                  "where nfnum = 3001")),
              QStringLiteral("12:25.0000:17:0.0000:000,13:60.0000:12:40.0000:020,"
                             "14:0.0000:0:0.0000:040,15:0.0000:0:20.0000:090,"
                             "16:0.0000:0:5.0000:"));
    EXPECT_EQ(Texto(QStringLiteral("select nfsnfsta || nftipoemissao from nfs join nf on nfnum = "
                                   "nfsnfnum and nfserie = nfsnfserie where nfnum = 3001")),
              QStringLiteral("IMT"));
    EXPECT_FALSE(dm_->QueryNFMF->UpdatesPending());

    // The header alone edited: the totals stay.
    nf.Edit();
    nf.FieldByName(QStringLiteral("nfobs")).SetAsString(QStringLiteral("CONFERIDA"));
    nf.Post();
    EXPECT_EQ(Texto(totais), QStringLiteral("85.0000/11.4500/50.0000/65.0000/205.0000/205.00"));

    NovoManifesto(3001);
    Responde(QStringLiteral("Nota já cadastrada."));
    EXPECT_THROW(dm_->QueryNFMF->Post(), EAbort);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 3001")), 1);
}

// An excluded invoice ("EX") frees its number, as the invoices' unique number does: a manifest
// typed again with that number saves; the excluded one keeps its row, items and totals, and the
// new one is read, totalled and edited alone. A second live one is refused.
TEST_F(ManifestoTest, NumeroDeNotaExcluidaLivre)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (212, 'MANIFESTO', 'S', 'VE', 'G', 'NF') "
                              "on conflict do nothing"));
    NovoManifesto(3002);
    Item(12, 1, 10);
    dm_->QueryNFMF->Post();
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfnum = 3002"));
    const QString excluida = QStringLiteral(
        "select nfsta || '/' || nfvp || '/' || coalesce(nfobs, '-') || '/' || (select "
        "string_agg(nfipprocod::text, ',') from nfi where nfinfcod = nfcod) from nf where nfnum = "
        "3002 and nfsta = 'EX'");
    const QString antes = Texto(excluida);
    EXPECT_EQ(antes, QStringLiteral("EX/10.0000/-/12"));

    TQuery &nf = NovoManifesto(3002);
    EXPECT_EQ(dm_->QueryNFIMF->RecordCount(), 0);
    Item(13, 1, 20);
    nf.Post();
    EXPECT_FALSE(nf.UpdatesPending());
    nf.Edit();
    nf.FieldByName(QStringLiteral("nfobs")).SetAsString(QStringLiteral("CONFERIDA"));
    nf.Post();
    EXPECT_EQ(Texto(QStringLiteral(
                  "select nfsta || '/' || nfvp || '/' || nfobs || '/' || (select "
                  "string_agg(nfipprocod::text, ',') from nfi where nfinfcod = nfcod) from nf "
                  "where nfnum = 3002 and nfsta <> 'EX'")),
              QStringLiteral("IM/20.0000/CONFERIDA/13"));
    EXPECT_EQ(dm_->QueryNFIMF->RecordCount(), 1);
    EXPECT_EQ(Texto(excluida), antes);

    NovoManifesto(3002);
    Responde(QStringLiteral("Nota já cadastrada."));
    EXPECT_THROW(dm_->QueryNFMF->Post(), EAbort);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 3002")), 2);
}
