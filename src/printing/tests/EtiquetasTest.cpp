// Label printing against PostgreSQL: a label-printer layout of company 1 over a table of
// products, the module's calls to a recording device (goldens of the call log), its refusals,
// and core's label registry reached from the basket-proposal screen and the volume screen's
// Zebra mode (on a demo invoice) with the real device on a port mapped to a file.
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "printing/RegistroImpressao.h"
#include "printing/labels/DMEtiqueta.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "sales_queries/basket/FormCestaPropEtiq.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"
#include "transport/volumes/FormManVol.h"
#include "transport/volumes/ServicoVolumesNota.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int Layout = 501;          // two columns, 400 apart, EPL2 on "LPT1"
constexpr int LayoutUmaColuna = 502; // the same items, one column, ZPL II

// Records every call with its arguments, with the memo's lines in between; sends nothing.
class TFisETQGravador : public TFisETQ
{
public:
    explicit TFisETQGravador(QStringList &log) : log_(log) {}

    void SetModelo(TFisETQModelo m) override
    {
        TFisETQ::SetModelo(m);
        log_ << QStringLiteral("Modelo := %1").arg(NomeModeloETQ(m));
    }
    void SetPorta(const QString &p) override
    {
        TFisETQ::SetPorta(p);
        log_ << QStringLiteral("Porta := %1").arg(p);
    }
    void SetSendBytesInterval(int ms) override
    {
        TFisETQ::SetSendBytesInterval(ms);
        log_ << QStringLiteral("SendBytesInterval := %1").arg(ms);
    }
    void SetLimparMemoria(bool l) override
    {
        TFisETQ::SetLimparMemoria(l);
        log_ << QStringLiteral("LimparMemoria := %1").arg(l ? "True" : "False");
    }
    void Ativar() override { log_ << QStringLiteral("Ativar"); }
    void Desativar() override { log_ << QStringLiteral("Desativar"); }
    void IniciarEtiqueta() override { log_ << QStringLiteral("IniciarEtiqueta"); }
    void ImprimirTexto(TFisETQOrientacao o, int fonte, int mh, int mv, int v, int h,
                       const QString &texto, int subFonte, bool reverso) override
    {
        log_ << QStringLiteral("  ImprimirTexto(%1, %2, %3, %4, %5, %6, \"%7\", %8, %9)")
                    .arg(o)
                    .arg(fonte)
                    .arg(mh)
                    .arg(mv)
                    .arg(v)
                    .arg(h)
                    .arg(texto)
                    .arg(subFonte)
                    .arg(reverso ? "True" : "False");
    }
    void ImprimirBarras(TFisETQOrientacao o, const QString &tipo, const QString &larga,
                        const QString &fina, int v, int h, const QString &texto, int altura,
                        TFisETQBarraExibeCodigo exibe) override
    {
        log_ << QStringLiteral("  ImprimirBarras(%1, %2, %3, %4, %5, %6, \"%7\", %8, %9)")
                    .arg(o)
                    .arg(tipo, larga, fina)
                    .arg(v)
                    .arg(h)
                    .arg(texto)
                    .arg(altura)
                    .arg(exibe == becSIM ? "becSIM" : "becNAO");
    }
    void ImprimirCaixa(int v, int h, int largura, int altura, int ev, int eh, int canto) override
    {
        log_ << QStringLiteral("  ImprimirCaixa(%1, %2, %3, %4, %5, %6, %7)")
                    .arg(v)
                    .arg(h)
                    .arg(largura)
                    .arg(altura)
                    .arg(ev)
                    .arg(eh)
                    .arg(canto);
    }
    void FinalizarEtiqueta(int copias, int avanco) override
    {
        log_ << QStringLiteral("FinalizarEtiqueta(%1, %2)").arg(copias).arg(avanco);
    }
    void Imprimir(int copias, int avanco) override
    {
        log_ << QStringLiteral("Imprimir(%1, %2)").arg(copias).arg(avanco);
    }

private:
    QStringList &log_;
};

class EtiquetasTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        // The demo company (the volume screen prints one of its invoices), then our rows.
        PreparaDemoImpressao("select 1", {});
        if (ExisteRegistroSQL(QStringLiteral("select 1 from layetiq where lecod = 501")))
            return;
        for (const char *sql :
             {"insert into par (parcod, pardes) values (1, 'EMPRESA UM'), (2, 'EMPRESA DOIS'), "
              "(45, 'OPERADOR') on conflict do nothing",
              "insert into emp (empparcod) values (1), (2) on conflict do nothing",
              "create table etq_produto (procod integer, prodes varchar(40), proean "
              "varchar(14))",
              "insert into etq_produto values (101, 'ARROZ 5KG', '7890000001011'), "
              "(102, 'FEIJAO 1KG', '7890000001028'), (103, 'CAFE 500G', '7890000001035'), "
              "(4321, 'CESTA BASICA', '7890000043210')",
              "insert into layetiq (lecod, leempparcod, ledes, letipo, leview, lemodelo, "
              "leporta, lecolunas, le_dif_colunas) values "
              "(501, 1, 'GONDOLA', 0, 'ETQ_PRODUTO', 4, 'LPT1', 2, 400), "
              "(502, 1, 'CAIXA', 0, 'public.etq_produto', 3, 'LPT1', 1, 0)",
              // Texts in this order: 270 degrees with "S" (not reversed), then a code 5
              // keeping 270 with "s" (reversed).
              "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, "
              "itmultiplicadorh, itmultiplicadorv, itvertical, ithorizontal, itsubfonte, "
              "itimprimirreverso) select 1, l, 'prodes', 1, 3, 1, 2, 10, 20, 0, 'S' from "
              "unnest(array[501, 502]) l union all select 1, l, 'procod', 5, 2, 1, 1, 40, 20, "
              "1, 's' from unnest(array[501, 502]) l",
              "insert into layetiq_icb (icbempparcod, icblecod, icbcampo, icborientacao, "
              "icbtipobarras, icblargurabarralarga, icblargurabarrafina, icbvertical, "
              "icbhorizontal, icbalturacodbarras, icbexibecodigo) select 1, l, 'proean', 0, "
              "'E30', 3, 1, 80, 30, 100, 'S' from unnest(array[501, 502]) l",
              "insert into layetiq_icx (icxempparcod, icxlecod, icxnum, icxhorizontal, "
              "icxvertical, icxlargura, icxaltura, icxespessurahorizontal, "
              "icxespessuravertical) select 1, l, 1, 5, 5, 380, 250, 2, 3 from "
              "unnest(array[501, 502]) l"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 45;
        log.clear();
        modulo.FisETQ1 = std::make_unique<TFisETQGravador>(log);
    }

    void Imprime(int layout, const QList<TZebraItem> &itens)
    {
        modulo.ImprimirEtiquetas(layout, itens, 250, [this](const QString &linha) {
            log << QStringLiteral("memo: ") + linha;
        });
    }

    QString ComparaGolden(const QString &caso) const
    {
        return ComparaComGoldenTexto(
            (log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1(),
            ArquivoGoldenTexto(QStringLiteral("src/printing/tests"), QStringLiteral("etiquetas"),
                               caso));
    }

    QStringList log;
    TDMEtiqueta modulo;
};

} // namespace

// The calls a print makes, in order, against its golden log:
// - "duas-colunas": 101 given with 1 then 3 copies (the last counts) and 102 with 2 on two
//   columns: rows (101, 101), (101, 102), (102), each closed by FinalizarEtiqueta and
//   Imprimir; the second column shifted by le_dif_colunas; orientation 5 keeps 270; "S" prints
//   normally, "s" reversed; "Item: ", "Num. Cópias: ", a rule per label and the sending line
//   in the memo; the interval back to 0 and Desativar at the end.
// - "uma-coluna": one column in ZPL II; "0103" is product 103 (its two copies), a code that
//   is not a number prints nothing, a product given with 0 copies prints once.
TEST_F(EtiquetasTest, ChamadasDoDispositivo)
{
    struct Caso
    {
        const char *nome;
        int layout;
        QList<TZebraItem> itens;
    };
    const Caso casos[] = {
        {"duas-colunas",
         Layout,
         {{QStringLiteral("101"), 1}, {QStringLiteral("102"), 2}, {QStringLiteral("101"), 3}}},
        {"uma-coluna",
         LayoutUmaColuna,
         {{QStringLiteral("0103"), 2}, {QStringLiteral("ABC"), 5}, {QStringLiteral("4321"), 0}}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        log.clear();
        Imprime(caso.layout, caso.itens);
        const QString diferenca = ComparaGolden(QString::fromLatin1(caso.nome));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    }
}

// What stops a print before the device is touched: the two information messages (the caller
// goes on), the view that answers none of the products (a warning, then EAbort: the caller
// stops), and the refusals of a layout that cannot print.
TEST_F(EtiquetasTest, RecusasAntesDeEnviar)
{
    // Layouts of their own: no column, PPLA, and views that are no readable table.
    ExecutaSQL(QStringLiteral(
        "insert into layetiq (lecod, leempparcod, ledes, leview, lemodelo, leporta, lecolunas) "
        "values (601, 1, 'SEM COLUNA', 'etq_produto', 4, 'LPT1', 0), "
        "(602, 1, 'PPLA', 'etq_produto', 1, 'LPT1', 1), "
        "(603, 1, 'INEXISTENTE', 'etq_nenhuma', 4, 'LPT1', 1), "
        "(604, 1, 'SEM PROCOD', 'par', 4, 'LPT1', 1), "
        "(605, 1, 'ASPAS', 'etq_produto\"; drop table etq_produto; --', 4, 'LPT1', 1), "
        "(606, 1, 'PONTO E VIRGULA', 'etq_produto;', 4, 'LPT1', 1), "
        "(607, 1, 'CAMPO AUSENTE', 'etq_produto', 4, 'LPT1', 1) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into layetiq_icb (icbempparcod, icblecod, icbcampo) "
                              "values (1, 607, 'proref') on conflict do nothing"));
    const QList<TZebraItem> arroz{{QStringLiteral("101"), 1}};

    RespondeMensagem(dialogs, QStringLiteral("Selecione um Layout de Etiqueta."), mrOk);
    Imprime(0, arroz);
    RespondeMensagem(dialogs, QStringLiteral("Informe os registros que serão impressos."), mrOk);
    Imprime(Layout, {});
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();

    // Through core's registry, as a caller prints: the abort reaches it.
    RegistrarDataModulesImpressao();
    RespondeMensagem(dialogs,
                     QStringLiteral("A view: ETQ_PRODUTO não trouxe nenhum dos produtos "
                                    "selecionados."),
                     mrOk);
    bool seguiu = false;
    EXPECT_THROW(
        {
            ImprimirEtiquetas(Layout, {{QStringLiteral("999"), 1}}, 1000, {});
            seguiu = true;
        },
        EAbort);
    EXPECT_FALSE(seguiu);
    RegistrarImpressaoEtiquetas(nullptr);

    const struct
    {
        int layout;
        QString mensagem;
    } recusas[] = {
        {601, QStringLiteral("O layout de etiquetas deve ter ao menos uma coluna.")},
        {602, QStringLiteral("Modelo de impressora de etiquetas não suportado: Ppla")},
        {603, QStringLiteral("View etq_nenhuma não existe.")},
        {604, QStringLiteral("View par não existe.")},
        {605, QStringLiteral("View etq_produto\"; drop table etq_produto; -- não existe.")},
        {606, QStringLiteral("View etq_produto; não existe.")},
        {607, QStringLiteral("A view etq_produto não tem o campo proref.")},
        {777, QStringLiteral("Layout de etiqueta não encontrado: 777")},
    };
    for (const auto &recusa : recusas) {
        SCOPED_TRACE(recusa.layout);
        log.clear();
        try {
            Imprime(recusa.layout, arroz);
            ADD_FAILURE() << "imprimiu";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), recusa.mensagem);
        }
        EXPECT_FALSE(log.contains(QStringLiteral("Ativar")));
    }
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from etq_produto")));
    EXPECT_EQ(ResolveViewEtiqueta(QStringLiteral(" Etq_Produto ")),
              QStringLiteral("public.etq_produto"));
}

// Core's registry as the callers reach it, with the real device: the basket-proposal label
// screen prints one label to "LPT1" (mapped to a file) and remembers the layout; the volume
// screen's Zebra mode prints its invoice's label.
TEST_F(EtiquetasTest, ChamadoresPeloRegistro)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    const QString porta = pasta.filePath(QStringLiteral("lpt1.prn"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});
    RegistrarDataModulesImpressao();
    const auto lePorta = [&porta] {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    {
        std::unique_ptr<TFormCestaPropEtiq> f(CreateForm<TFormCestaPropEtiq>());
        f->EditCBProCod->SetText(QStringLiteral("4321"));
        ASSERT_TRUE(f->QueryItens->Locate(QStringLiteral("lecod"), Variant(Layout)));
        f->EditQt->SetText(QStringLiteral("1"));
        f->Memo1->Lines().Add(QStringLiteral("impressão anterior"));
        f->bbImprClick(f->bbImpr);
        const QStringList memo = f->Memo1->Lines().ToStringList();
        EXPECT_EQ(memo.value(0), QStringLiteral("Item: 4321")); // this print's log only
        EXPECT_EQ(memo.value(memo.size() - 1), QStringLiteral("enviando comando para impressora"));
        EXPECT_EQ(LeRegistro(QStringLiteral("cesta_prop_etiq_lecod")), QStringLiteral("501"));
    }
    const QByteArray cesta = lePorta();
    EXPECT_EQ(cesta.count("\r\nN\r\n"), 2); // memory cleared, one label
    EXPECT_TRUE(cesta.contains("A16,8,3,3,1,2,N,\"CESTA BASICA\"\r\n")) << cesta.toStdString();
    EXPECT_TRUE(cesta.contains("A16,32,3,2,1,1,R,\"4321\"\r\n"));
    EXPECT_TRUE(cesta.contains("B24,64,0,E30,1,2,80,B,\"7890000043210\"\r\n"));
    EXPECT_TRUE(cesta.endsWith("P1\r\n"));

    // The volume screen in Zebra mode on an invoice of the demo company to a demo client: the
    // view answers the invoice code as procod.
    QFile::remove(porta);
    const int nf =
        RetornaValorSQL(
            QStringLiteral(
                "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                "nfsta, nftipoemissao, nfvol) select 1, min(cliparcod), 99123, '1', "
                "(select min(opnfcod) from opnf), 'FT', 'P', 1 from cli returning nfcod"))
            .AsInteger();
    ASSERT_GT(nf, 0);
    ExecutaSQL(QStringLiteral("insert into etq_produto values (:0, 'VOLUME DA NOTA', "
                              "'7890000000028')"),
               Variant(nf));
    {
        std::unique_ptr<TFormManVol> tela(CreateForm<TFormManVol>());
        tela->AbreNota(nf);
        tela->ComboModo->SetItemIndex(2);
        ASSERT_EQ(tela->Modo(), u'Z');
        tela->EditLayout->SetText(QString::number(Layout));
        tela->Memo1->Lines().Add(QStringLiteral("impressão anterior"));
        tela->tbImprimir->Click();
        const QStringList memo = tela->Memo1->Lines().ToStringList();
        EXPECT_EQ(memo.value(0), QStringLiteral("Item: %1").arg(nf));
        EXPECT_EQ(memo.value(memo.size() - 1), QStringLiteral("enviando comando para impressora"));
    }
    EXPECT_TRUE(lePorta().contains("\"VOLUME DA NOTA\"")) << lePorta().toStdString();
    ExecutaSQL(QStringLiteral("delete from etq_produto where procod = :0"), Variant(nf));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), Variant(nf));

    RegistrarImpressaoEtiquetas(nullptr);
    TRawPrinter::SetPortMap({});
    TRegistry::SetStoreFileName(QString());
}
