// The invoice list of the assembly by invoices and its running totals.
#include "MontagemCarregamentoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/FormListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "transport/loadings/FormLCar.h"
#include "transport/loadings/ImpressoesTransporte.h"
#include "transport/loadings/ListagemCarregamento.h"
#include "transport/loadings/NotasCarregamento.h"

namespace {

class NotasCarregamentoTest : public NotasCarregamentoTestBase
{
protected:
    static QString Lista(TListaNotasCarregamento lista, int carregamento,
                         const TFiltroNotasCarregamento &filtro = {})
    {
        const TConsultaNotasCarregamento c =
            ConsultaNotasCarregamento(lista, carregamento, 1, filtro);
        auto q = AbreConsultaSQL(c.Sql, c.Parametros);
        QStringList linhas;
        for (; !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("check")).AsString().trimmed() +
                          q->FieldByName(QStringLiteral("nfnum")).AsString();
        return linhas.join(QLatin1Char(','));
    }
};

} // namespace

// Free invoices are never of an adjustment operation nor of a counter order; browsing lists the
// loading's own marked, altering both; the client's delivery municipality and state filter
// them with the typed values bound (a quote in the state finds nothing, breaks nothing).
TEST_F(NotasCarregamentoTest, ListasEFiltros)
{
    for (int p : {801, 802, 803, 804, 805})
        PedidoCarregavel(p, QStringLiteral("FT"));
    ExecutaSQL(QStringLiteral("update pv set pvca = 'BL' where pvcod = 803"));
    const int car = Carregamento();
    Nota(11, 801);
    Nota(12, 802, ClienteOutro);
    Nota(13, 803);
    Nota(14, 804, ClienteCar, Ajuste);
    Nota(15, 805, ClienteCar, Venda, 100, car);
    EXPECT_EQ(Lista(TListaNotasCarregamento::Livres, car), QStringLiteral("11,12"));
    EXPECT_EQ(Lista(TListaNotasCarregamento::Carregamento, car), QStringLiteral("X15"));
    EXPECT_EQ(Lista(TListaNotasCarregamento::CarregamentoELivres, car),
              QStringLiteral("11,X15,12"));
    EXPECT_EQ(Lista(TListaNotasCarregamento::Livres, car, {7802, QString()}), QStringLiteral("12"));
    EXPECT_EQ(Lista(TListaNotasCarregamento::CarregamentoELivres, car, {0, QStringLiteral("mg")}),
              QStringLiteral("11,X15"));
    EXPECT_EQ(Lista(TListaNotasCarregamento::Livres, car, {0, QStringLiteral("M' or '1'='1")}),
              QString());
}

// The search dialog's statement: invoices of any loading of the company, never of an
// adjustment, each filter bound and matched as typed (a LIKE wildcard typed is a plain
// character), the period by launch or exit date.
TEST_F(NotasCarregamentoTest, BuscaDeOutrasNotas)
{
    for (int p : {821, 822, 823})
        PedidoCarregavel(p, QStringLiteral("FT"));
    const int car = Carregamento();
    Nota(21, 821);
    Nota(122, 822, ClienteOutro, Venda, 57.5, car);
    Nota(23, 823, ClienteCar, Ajuste);
    ExecutaSQL(QStringLiteral("update nf set nfdlan = '2024-03-05 10:00', nfdsai = '2024-03-09 "
                              "10:00' where nfnum = 21"));
    using F = TFiltroBuscaNotasCarregamento;
    const auto numeros = [](const F &f) {
        const TConsultaNotasCarregamento c = ConsultaBuscaNotasCarregamento(1, f);
        auto q = AbreConsultaSQL(c.Sql, c.Parametros);
        QStringList linhas;
        for (; !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("nfnum")).AsString();
        return linhas.join(QLatin1Char(','));
    };
    F todos;
    F numero;
    numero.Numero = QStringLiteral("2");
    F curinga;
    curinga.Numero = QStringLiteral("%");
    F valor;
    valor.Valor = QStringLiteral("57.5");
    F carregamento;
    carregamento.Carregamento = QString::number(car);
    F cliente;
    cliente.Cliente = ClienteOutro;
    F lancamento;
    lancamento.QualquerData = false;
    lancamento.Dti = lancamento.Dtf = QDate(2024, 3, 5);
    F saida = lancamento;
    saida.PorSaida = true;
    F saidaNove = saida;
    saidaNove.Dti = saidaNove.Dtf = QDate(2024, 3, 9);
    const std::pair<F, const char *> casos[] = {
        {todos, "21,122"},  {numero, "21,122"},    {curinga, ""},
        {valor, "122"},     {carregamento, "122"}, {cliente, "122"},
        {lancamento, "21"}, {saida, ""},           {saidaNove, "21"}};
    int i = 0;
    for (const auto &[filtro, esperado] : casos)
        EXPECT_EQ(numeros(filtro), QString::fromLatin1(esperado)) << "caso " << i++;
}

// Marking 100 and 50 gives two invoices worth 150; unmarking one takes its amounts out.
TEST_F(NotasCarregamentoTest, TotaisSeguemAMarcacao)
{
    TTotaisNotasCarregamento t;
    t.AjustarTotais(1, 2, 10, 100);
    t.AjustarTotais(1, 1, 5, 50);
    EXPECT_EQ(t.Qtde, 2);
    EXPECT_DOUBLE_EQ(t.Valor, 150);
    t.AjustarTotais(-1, 2, 10, 100);
    EXPECT_EQ(t.Qtde, 1);
    EXPECT_DOUBLE_EQ(t.Valor, 50);
    EXPECT_DOUBLE_EQ(t.Peso, 5);
    EXPECT_DOUBLE_EQ(t.Volume, 1);
    t.Zerar();
    EXPECT_EQ(t.Qtde, 0);
    EXPECT_DOUBLE_EQ(t.Valor, 0);
}

// The listing accepts only a mapped loading of the company, neither deleted nor effectivated
// (listed once however often it was mapped); its clients, and a client's items of every invoice
// of the loading.
TEST_F(NotasCarregamentoTest, ListagemDeCarregamentos)
{
    const int mapeado = Carregamento(), semMapa = Carregamento(), excluido = Carregamento(),
              efetivado = Carregamento();
    for (int c : {mapeado, mapeado, excluido, efetivado})
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                                  "carsdhi) values (:0, 1, 'MP', now())"),
                   c);
    ExecutaSQL(QStringLiteral("update car set carsta = 'EX' where carcod = :0"), excluido);
    ExecutaSQL(QStringLiteral("update car set carsta = 'EF' where carcod = :0"), efetivado);
    for (int c : {mapeado, semMapa, excluido, efetivado})
        EXPECT_EQ(AbreConsultaSQL(SqlCarregamentoListagem(false, 1), c)->Eof(), c != mapeado) << c;
    EXPECT_EQ(AbreConsultaSQL(SqlCarregamentoListagem(false, 2), mapeado)->Eof(), true);
    auto lista = AbreConsultaSQL(SqlCarregamentoListagem(true, 1), QStringLiteral("%"));
    ASSERT_FALSE(lista->Eof());
    EXPECT_EQ(lista->FieldByName(QStringLiteral("carcod")).AsInteger(), mapeado);
    lista->Next();
    EXPECT_TRUE(lista->Eof());

    for (int p : {811, 812, 813})
        PedidoCarregavel(p, QStringLiteral("FT"));
    Nota(41, 811, ClienteCar, Venda, 100, mapeado);
    Nota(42, 812, ClienteCar, Venda, 100, mapeado);
    Nota(43, 813, ClienteOutro, Venda, 100, mapeado);
    auto clientes = AbreConsultaSQL(SqlClientesListagemCarregamento(), VarArrayOf({mapeado, 1}));
    QStringList codigos;
    for (; !clientes->Eof(); clientes->Next())
        codigos << clientes->FieldByName(QStringLiteral("cliparcod")).AsString();
    EXPECT_EQ(codigos, (QStringList{QString::number(ClienteCar), QString::number(ClienteOutro)}));
    auto itens =
        AbreConsultaSQL(SqlItensListagemCarregamento(), VarArrayOf({mapeado, ClienteCar, 1}));
    QStringList linhas;
    for (; !itens->Eof(); itens->Next())
        linhas << itens->FieldByName(QStringLiteral("nfinfnum")).AsString() + QLatin1Char('/') +
                      itens->FieldByName(QStringLiteral("nfippcod")).AsString() + QLatin1Char('/') +
                      itens->FieldByName(QStringLiteral("nfipprocod")).AsString();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("41/811/700"), QStringLiteral("42/812/700")}));

    // The screen: the typed loading accepted, its clients, the first client's items.
    ASSERT_EQ(Sessao.CodigoEmpresa, 1);
    TFormLCar tela;
    tela.EditCarCod->SetText(QString::number(mapeado));
    ASSERT_TRUE(tela.AbrirCarregamento());
    EXPECT_EQ(tela.QueryCli->RecordCount(), 2);
    EXPECT_EQ(tela.QueryItens->RecordCount(), 2);
    tela.QueryCli->Next();
    EXPECT_EQ(tela.QueryItens->FieldByName(QStringLiteral("nfinfnum")).AsInteger(), 43);
    // The list button's listing is titled by the sales module's loading fields.
    TScriptedDialogs dialogs;
    QStringList titulos;
    dialogs.AnswerForm(QStringLiteral("TFormL"), [&titulos](TForm &f) {
        TDBGrid *grade = static_cast<TFormListagem &>(f).DBGridB;
        for (int i = 0; i < grade->Columns().Count(); ++i)
            titulos << grade->Columns()[i]->Title().Caption();
        return mrCancel;
    });
    tela.bbCarClick(tela.bbCar);
    EXPECT_EQ(titulos.mid(0, 2), (QStringList{QStringLiteral("Código"), QStringLiteral("Empresa")}))
        << titulos.join(QLatin1Char(',')).toStdString();
}

// The loading printouts: unregistered, each names itself as not available; a registration
// fills only its own slot.
TEST(ImpressoesTransporteTest, SlotsRegistradosOuIndisponiveis)
{
    LimpaImpressoesTransporte();
    const auto mensagem = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(mensagem([] { AbreRomaneioCarregamento(5); }),
              QStringLiteral("Função ainda não disponível: AbreRomaneioCarregamento"));
    int aberto = 0;
    TImpressoesTransporte r;
    r.AbreRomaneioCarregamento = [&aberto](int c) { aberto = c; };
    RegistrarImpressoesTransporte(r);
    AbreRomaneioCarregamento(5);
    EXPECT_EQ(aberto, 5);
    EXPECT_EQ(mensagem([] { ImprimeMapaCarregamentoLayout5(1, 5); }),
              QStringLiteral("Função ainda não disponível: ImprimeMapaCarregamentoLayout5"));
    LimpaImpressoesTransporte();
}
