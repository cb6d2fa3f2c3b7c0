// The loading assembly by invoices driven as a user drives it, offscreen: a new loading with its
// marking and totals, the save, an alteration that moves invoices in and out, the municipality
// and state filter, invoices brought by the search dialog, the refusals, and two workstations
// saving the same invoice at once.
#include "core/tests/EstacaoTestSupport.h"
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormListagem.h"
#include "core/printing/FormImpressoras.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "sales/FaturamentoPVVarejo.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/loadings/FormBuscaNotasCar.h"
#include "transport/loadings/FormCarNf.h"
#include "transport/loadings/ImpressoesTransporte.h"

using teste::Inteiro;

namespace {

constexpr int BarreiraNotas = 16103;
constexpr int UsuarioNotas = 5903;
constexpr int Transportadora = 7810;

void PreparaSessao()
{
    Sessao.Login = QStringLiteral("TESTECARNF");
    Sessao.CodigoUsuario = UsuarioNotas;
}

TFormCarNf &AbreTela()
{
    TEscopoAberturaTela escopo(QStringLiteral("formcarnf"));
    TFormCarNf *tela = MostrarForm(FormCarNf);
    EXPECT_NE(tela, nullptr);
    return *tela;
}

// Goes to the list's row of the invoice.
bool VaiParaNota(TFormCarNf &tela, int numero)
{
    return tela.QNotas->Locate(QStringLiteral("nfnum"), numero);
}

void Alterna(TFormCarNf &tela, int numero)
{
    ASSERT_TRUE(VaiParaNota(tela, numero)) << numero;
    tela.DBGridNotasDblClick(tela.DBGridNotas);
}

// The list as "<mark><number>" in its order.
QString Lista(TFormCarNf &tela)
{
    QStringList linhas;
    for (tela.QNotas->First(); !tela.QNotas->Eof(); tela.QNotas->Next())
        linhas << tela.QNotas->FieldByName(QStringLiteral("check")).AsString().trimmed() +
                      tela.QNotas->FieldByName(QStringLiteral("nfnum")).AsString();
    return linhas.join(QLatin1Char(','));
}

QString Totais(TFormCarNf &tela)
{
    return QStringList{tela.LabelQtde->Caption(), tela.LabelValor->Caption()}.join(
        QLatin1Char('|'));
}

class FormCarNfTest : public NotasCarregamentoTestBase
{
protected:
    void SetUp() override
    {
        ExecutaSQL(QStringLiteral("update car set carparcod = null, cartranspparcod = null"));
        ExecutaSQL(QStringLiteral("delete from forn where forparcod = :0"), Transportadora);
        NotasCarregamentoTestBase::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        PreparaSessao();
        RegistrarParesColunasTransporte();
        for (const char *sql :
             {"delete from nfs", "delete from priv where privusulogin = 'TESTECARNF'",
              "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
              "('TESTECARNF', 'S', 'S', 'S', 'formcarnf')",
              "insert into par (parcod, pardes, parsit) values (7810, 'TRANSPORTES NF', 'A') on "
              "conflict do nothing",
              "insert into tforn (tforcod, tfordes) values ('TR', 'TRANSPORTADORA') on conflict do "
              "nothing",
              "insert into forn (forparcod, fortforcod) values (7810, 'TR') on conflict do "
              "nothing",
              "update par set parsit = 'A'"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Free invoices 11 (100, the loading client's, CIDADE A/MG) and 12 (50, the other
        // client's, CIDADE B/SP); 13 of a counter order and 14 of an adjustment, never free.
        for (int p : {801, 802, 803, 804, 805})
            PedidoCarregavel(p, QStringLiteral("FT"));
        ExecutaSQL(QStringLiteral("update pv set pvca = 'BL' where pvcod = 803"));
        Nota(11, 801);
        Nota(12, 802, ClienteOutro, Venda, 50);
        Nota(13, 803);
        Nota(14, 804, ClienteCar, Ajuste);
    }

    void TearDown() override
    {
        if (FormCarNf) {
            if (ObtemDMVen()->QueryCar->EmEdicao())
                ObtemDMVen()->QueryCar->Cancel();
            delete FormCarNf.data();
        }
        ProcessaLiberacoes();
        NotasCarregamentoTestBase::TearDown();
    }

    static QString NotaLida(int numero)
    {
        return Texto(QStringLiteral("select concat_ws('|', coalesce(nfpvcarcod, 0), "
                                    "nftranspcod, nfveicod, nfmotcod, nf_car_ordenacao) from nf "
                                    "where nfnum = :0"),
                     numero);
    }

    static QString Historico(int numero)
    {
        return Texto(QStringLiteral("select string_agg(nfsobs, ';' order by nfsdhi, nfsobs) from "
                                    "nfs where nfsnfnum = :0"),
                     numero);
    }

    TScriptedDialogs dialogs_;
};

} // namespace

// A new loading lists only the free invoices; marking 100 and 50 gives 2 and 150, the title
// marks only the unmarked and unmarks all to zero; the save stores an "FT" loading with its
// number and the two status rows on the chosen date, links the marked invoice with its delivery
// order, carrier, vehicle and driver and its order, and leaves the listed free one untouched.
TEST_F(FormCarNfTest, NovoCarregamentoMarcacaoEGravacao)
{
    TFormCarNf &tela = AbreTela();
    EXPECT_EQ(tela.Caption().left(24), QStringLiteral("Montagem de Carregamento"));
    EXPECT_FALSE(tela.tbGravar->Enabled());
    tela.tbNovo->Click();
    TQuery &car = *ObtemDMVen()->QueryCar;
    ASSERT_EQ(car.State(), dsInsert);
    EXPECT_TRUE(tela.tbGravar->Enabled());
    EXPECT_TRUE(tela.bbSelAb->isEnabled());
    EXPECT_FALSE(tela.tbImprimir->Enabled());
    EXPECT_FALSE(tela.tbFaturarCarregamento->Enabled());
    EXPECT_EQ(Lista(tela), QStringLiteral("11,12"));
    // The vehicle's listing is titled by the sales module's vehicle fields.
    QStringList titulos;
    dialogs_.AnswerForm(QStringLiteral("TFormL"), [&titulos](TForm &f) {
        TDBGrid *grade = static_cast<TFormListagem &>(f).DBGridB;
        for (int i = 0; i < grade->Columns().Count(); ++i)
            titulos << grade->Columns()[i]->Title().Caption();
        return mrCancel;
    });
    tela.bbVei->Click();
    EXPECT_TRUE(titulos.contains(QStringLiteral("Descrição Veiculo")))
        << titulos.join(',').toStdString();
    Alterna(tela, 11);
    Alterna(tela, 12);
    EXPECT_EQ(Totais(tela), QStringLiteral("00002|150,00"));
    Alterna(tela, 12);
    EXPECT_EQ(Totais(tela), QStringLiteral("00001|100,00"));
    TColumn *marca = tela.DBGridNotas->Columns().Items(0);
    tela.DBGridNotasTitleClick(marca);
    EXPECT_EQ(Totais(tela), QStringLiteral("00002|150,00"));
    EXPECT_EQ(Lista(tela), QStringLiteral("X11,X12"));
    tela.DBGridNotasTitleClick(marca);
    EXPECT_EQ(Totais(tela), QStringLiteral("00000|0,00"));
    EXPECT_EQ(Lista(tela), QStringLiteral("11,12"));
    RespondeMensagem(dialogs_, QStringLiteral("Marque ao menos uma nota fiscal"), mrOk);
    tela.tbGravar->Click(); // nothing marked: refused, nothing written
    EXPECT_EQ(car.State(), dsInsert);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car")), 0);

    Alterna(tela, 11);
    ASSERT_TRUE(VaiParaNota(tela, 11));
    tela.QNotas->Edit();
    tela.QNotas->FieldByName(QStringLiteral("nf_car_ordenacao")).SetAsInteger(3);
    tela.QNotas->Post();
    car.FieldByName(QStringLiteral("carveicod")).SetAsInteger(Veiculo);
    car.FieldByName(QStringLiteral("carparcod")).SetAsInteger(Transportadora);
    car.FieldByName(QStringLiteral("carmotparcod")).SetAsInteger(Motorista);
    tela.DtIDataCar->SetDate(QDate(2024, 3, 5));
    tela.tbGravar->Click();
    ASSERT_EQ(car.State(), dsBrowse);
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(Texto(QStringLiteral("select carsta || '|' || (carnum > 0) || '|' || "
                                   "cartranspparcod from car where carcod = :0"),
                    codigo),
              QStringLiteral("FT|true|%1").arg(Transportadora));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(carscarsta || ' ' || carsdhi::date || ' ' "
                                   "|| carsobs, ';' order by carscod) from cars where "
                                   "carscarcod = :0"),
                    codigo),
              QStringLiteral("MT 2024-03-05 Carregamento Montado.;FT 2024-03-05 Carregamento "
                             "faturado."));
    EXPECT_EQ(NotaLida(11), QStringLiteral("%1|%2|%3|%4|3")
                                .arg(codigo)
                                .arg(Transportadora)
                                .arg(Veiculo)
                                .arg(Motorista));
    EXPECT_EQ(NotaLida(12), QStringLiteral("0"));
    EXPECT_EQ(Inteiro(QStringLiteral("select coalesce(pvcarcod, 0) from pv where pvcod = 801")),
              codigo);
    EXPECT_EQ(Historico(11), QStringLiteral("Nota Fiscal inserida no carregamento %1").arg(codigo));
    EXPECT_EQ(Historico(12), QString());
    // Browsing: the loading's invoices, marked; the totals as stored.
    EXPECT_EQ(Lista(tela), QStringLiteral("X11"));
    EXPECT_EQ(Totais(tela), QStringLiteral("00001|100,00"));
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    EXPECT_TRUE(tela.tbFaturarCarregamento->Enabled());
    EXPECT_FALSE(tela.bbSelAb->isEnabled());
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// Altering: the loading's invoice marked with the free ones; unmarking it and marking another
// detaches the first (its order too) and links the second, each with a history row. With the
// state filled, only invoices whose client delivers there are listed. "&Excluir" is refused.
TEST_F(FormCarNfTest, AlteracaoFiltroEExclusao)
{
    const int car = RetornaValorSQL(QStringLiteral("insert into car (carcod, carempparcod, "
                                                   "carsta) values (nextval('car_carcod_seq'), "
                                                   "1, 'FT') returning carcod"))
                        .AsInteger();
    ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                              "carsdhi) values (:0, 1, 'FT', now())"),
               car);
    ExecutaSQL(QStringLiteral("update nf set nfpvcarcod = :0 where nfnum = 11"), car);
    ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod = 801"), car);
    TFormCarNf &tela = AbreTela();
    TQuery &q = *ObtemDMVen()->QueryCar;
    q.Close();
    q.Params().SetValues(VarArrayOf({car, 1}));
    q.Open();
    EXPECT_EQ(Lista(tela), QStringLiteral("X11"));
    tela.tbAlterar->Click();
    ASSERT_EQ(q.State(), dsEdit);
    EXPECT_EQ(Lista(tela), QStringLiteral("X11,12"));
    tela.EditUF->SetText(QStringLiteral("sp"));
    tela.bbSelNF->Click();
    EXPECT_EQ(Lista(tela), QStringLiteral("12"));
    tela.EditUF->SetText(QString());
    tela.bbSelNF->Click();
    Alterna(tela, 11);
    Alterna(tela, 12);
    tela.tbGravar->Click();
    ASSERT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(NotaLida(11), QStringLiteral("0"));
    EXPECT_EQ(NotaLida(12).section(QLatin1Char('|'), 0, 0), QString::number(car));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvcod || '=' || coalesce(pvcarcod, 0), "
                                   "',' order by pvcod) from pv where pvcod in (801, 802)")),
              QStringLiteral("801=0,802=%1").arg(car));
    EXPECT_EQ(Historico(11), QStringLiteral("Nota Fiscal Retirada do carregamento %1").arg(car));
    EXPECT_EQ(Historico(12), QStringLiteral("Nota Fiscal inserida no carregamento %1").arg(car));

    RespondeMensagem(dialogs_,
                     QStringLiteral("Este carregamento não pode ser excluído porque já foi "
                                    "mapeado e/ou faturado!"),
                     mrOk);
    tela.tbExcluir->setEnabled(true);
    tela.tbExcluirClick(tela.tbExcluir);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car where carcod = :0"), car), 1);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// The municipality lookups follow the typed state: two letters narrow them to it; anything else
// (a quote, one letter) leaves them unfiltered and never reaches the statement.
TEST_F(FormCarNfTest, MunicipioPelaUF)
{
    TFormCarNf &tela = AbreTela();
    const auto ufs = [&tela](const QString &uf) {
        tela.EditUF->SetText(uf);
        QString sql;
        tela.RetornaSQL(tela.bbFMun, 2, sql);
        auto q = AbreConsultaSQL(sql, QStringLiteral("CIDADE%"));
        QStringList lista;
        for (; !q->Eof(); q->Next())
            lista << q->FieldByName(QStringLiteral("munufsigla")).AsString();
        lista.removeDuplicates();
        lista.sort();
        return lista.join(QLatin1Char(','));
    };
    EXPECT_EQ(ufs(QStringLiteral("sp")), QStringLiteral("SP"));
    EXPECT_EQ(ufs(QStringLiteral("S'")), QStringLiteral("MG,SP"));
    EXPECT_EQ(ufs(QString()), QStringLiteral("MG,SP"));
    tela.EditUF->SetText(QStringLiteral("MG"));
    QString sql;
    tela.RetornaSQL(tela.EditMunCod, 1, sql);
    EXPECT_EQ(RetornaValorSQL(sql, 7802).AsString(), QString());
    EXPECT_EQ(RetornaValorSQL(sql, 7801).AsString(), QStringLiteral("CIDADE A"));
}

// "Outras Notas": the dialog finds invoices of other loadings too; "&Incluir" without a result
// refuses, then adds the marked one (only once, with its amounts) and the save moves it here.
TEST_F(FormCarNfTest, OutrasNotasDaBusca)
{
    const int outro = Carregamento();
    Nota(15, 805, ClienteCar, Venda, 30, outro);
    TFormCarNf &tela = AbreTela();
    tela.tbNovo->Click();
    Alterna(tela, 11);
    dialogs_.AnswerForm(QStringLiteral("TFormBuscaNotasCar"), [](TForm &f) {
        auto &busca = static_cast<TFormBuscaNotasCar &>(f);
        busca.CheckQualquerData->SetChecked(true);
        busca.EditNF->SetText(QStringLiteral("15"));
        busca.tbSelecionar->Click();
        EXPECT_EQ(busca.QBusca->RecordCount(), 1);
        busca.DBGridBuscaDblClick(busca.DBGridBusca);
        EXPECT_EQ(busca.StatusBar1->Panels()[2].Text(), QStringLiteral("1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SalvaImagem(f, QStringLiteral("FormBuscaNotasCar.png"));
        busca.bbIncluir->Click();
        return f.ModalResult();
    });
    tela.bbSelAb->Click();
    EXPECT_EQ(Lista(tela), QStringLiteral("X11,12,X15"));
    EXPECT_EQ(Totais(tela), QStringLiteral("00002|130,00"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    tela.resize(1358, 696);
    SalvaImagem(tela, QStringLiteral("FormCarNf.png"));
    tela.tbGravar->Click();
    TQuery &car = *ObtemDMVen()->QueryCar;
    ASSERT_EQ(car.State(), dsBrowse);
    const int codigo = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_EQ(NotaLida(15).section(QLatin1Char('|'), 0, 0), QString::number(codigo));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// The search dialog's "&Incluir" with nothing listed.
TEST_F(FormCarNfTest, BuscaSemResultado)
{
    TFormCarNf &tela = AbreTela();
    tela.tbNovo->Click();
    dialogs_.AnswerForm(QStringLiteral("TFormBuscaNotasCar"), [this](TForm &f) {
        RespondeMensagem(dialogs_, QStringLiteral("Selecione pelo menos uma nota."), mrOk);
        static_cast<TFormBuscaNotasCar &>(f).bbIncluir->Click();
        return mrCancel;
    });
    tela.bbSelAb->Click();
    EXPECT_EQ(Lista(tela), QStringLiteral("11,12"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// A saved loading: "&Mapa" by the company's map layout (5: the graphic map, not available until
// printing registers it, shown as a warning; otherwise the text map of the loading to the
// chosen printer), "&Romaneio" the manifest of the loading.
TEST_F(FormCarNfTest, MapaERomaneio)
{
    const int car = RetornaValorSQL(QStringLiteral("insert into car (carcod, carempparcod, "
                                                   "carsta) values (nextval('car_carcod_seq'), "
                                                   "1, 'FT') returning carcod"))
                        .AsInteger();
    ExecutaSQL(QStringLiteral("update nf set nfpvcarcod = :0 where nfnum = 11"), car);
    LimpaImpressoesTransporte();
    LimpaImpressoesVendas();
    TFormCarNf &tela = AbreTela();
    TQuery &q = *ObtemDMVen()->QueryCar;
    q.Close();
    q.Params().SetValues(VarArrayOf({car, 1}));
    q.Open();
    ASSERT_TRUE(tela.tbImprimir->Enabled());
    Conf(QStringLiteral("confmapcarlay"), 5);
    RespondeMensagem(dialogs_,
                     QStringLiteral("Função ainda não disponível: ImprimeMapaCarregamentoLayout5"),
                     mrOk);
    tela.tbImprimir->Click();

    Conf(QStringLiteral("confmapcarlay"), 0);
    QString mapa;
    TImpressoesVendas vendas;
    vendas.ImprimeMapaSeparacaoLayout0 = [&mapa](int empresa, int carregamento,
                                                 const std::vector<int> &pedidos,
                                                 const QString &impressora, bool mensagens) {
        mapa = QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(empresa)
                   .arg(carregamento)
                   .arg(pedidos.size())
                   .arg(!impressora.isEmpty())
                   .arg(mensagens);
    };
    RegistrarImpressoesVendas(vendas);
    dialogs_.AnswerForm("TFormImpressoras", [](TForm &form) -> TModalResult {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        f.CheckArq->SetChecked(true);
        f.Button2->Click();
        return mrNone;
    });
    tela.tbImprimir->Click();
    EXPECT_EQ(mapa, QStringLiteral("1|%1|0|1|1").arg(car));
    EXPECT_TRUE(tela.tbNovo->Enabled()); // the toolbar back by the loading's state

    int romaneio = 0;
    TImpressoesTransporte transporte;
    transporte.AbreRomaneioCarregamento = [&romaneio](int c) { romaneio = c; };
    RegistrarImpressoesTransporte(transporte);
    tela.tbImprRom->Click();
    EXPECT_EQ(romaneio, car);
    LimpaImpressoesTransporte();
    LimpaImpressoesVendas();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

namespace {

// One workstation of the two-station test, run by it as a child process of this program: it
// opens the screen, starts a loading, marks invoice 11, waits at the barrier and saves. Prints
// "RESULTADO:" with the state after the save and the message it showed.
TEST(FormCarNfEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    DefineEmpresaSessao(1);
    PreparaSessao();
    TScriptedDialogs dialogs;
    QString mensagem;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
        mensagem = QStringLiteral(" ") + mens.DialogText();
        return mrOk;
    });
    TFormCarNf &tela = AbreTela();
    tela.tbNovo->Click();
    Alterna(tela, 11);
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraNotas);
    tela.tbGravar->Click();
    const QString estado = ObtemDMVen()->QueryCar->State() == dsBrowse ? QStringLiteral("gravado")
                                                                       : QStringLiteral("editando");
    delete &tela;
    estacoes_teste::InformaResultado(estado + mensagem);
}

} // namespace

// Two workstations (two processes, each its own connection) put free invoice 11 into a new
// loading each and save at the same moment: one save waits on the other's locks, then finds
// the invoice taken, writes nothing and names it.
TEST_F(FormCarNfTest, DuasEstacoesGravandoAMesmaNota)
{
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormCarNfEstacao.Estacao"), BarreiraNotas, {{}, {}});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_TRUE(resultados[0].startsWith(QStringLiteral("editando ")))
        << resultados[0].toStdString();
    EXPECT_TRUE(resultados[0].endsWith(QStringLiteral("Nota(s) alterada(s) por outro usuário: 11")))
        << resultados[0].toStdString();
    EXPECT_EQ(resultados[1], QStringLiteral("gravado"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from car")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfs where nfsnfnum = 11")), 1);
}
