/*
 * Prints a stock counting sheet on a dot-matrix printer from one query sorted by address, supplier
 * and description. The button handler asks for the printer, opens the output once and runs the
 * listing for each copy. The listing walks the rows and breaks the page when the street or
 * supplier changes or the page is full. The headers and the row loop share contador_, the lines
 * used on the current page, so a line added to a header must also be added to its count. The
 * street and supplier fields must be set before a page starts, because the headers print them.
 */
#include "reports/FormListPro.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"

#include <QVBoxLayout>

#include <memory>

// The pointer turns null by itself when the form is destroyed.
QPointer<TFormListPro> FormListPro;

namespace {

// The company's stock by address, supplier and product text; the unit is the main packaging's.
const QString SQLListagemProdutos = QStringLiteral(
    "Select estend,parcod,pardes,procod,cast(segdes||' '||marcasdes||' '||ssegdes as "
    "varchar(254)) as des,uveun as prounem from est join pro on estempparcod = :0 and estprocod "
    "= procod join seg on segcod = prosegcod join marcas on marcascod = promarcascod join sseg "
    "on ssegcod = prossegcod left join uve_base on uvecod = prossegcod join fpe on fpeprocod = "
    "procod and fpeempparcod = estempparcod join par on parcod = fpeforparcod Order by "
    "estend,parcod,des");

QString Iguais(int n)
{
    return QString(n, QLatin1Char('='));
}

QString Esq(const QString &texto, int largura, bool cortar = false)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), cortar);
}

QString Dir(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), false);
}

} // namespace

TFormListPro::TFormListPro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormListPro"));
    SetCaption(QStringLiteral("Listagem de produtos"));
    SetKeyPreview(true);
    resize(420, 200);
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Imprimir"),
                            QStringLiteral("Imprimir"), 6);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("LISTAGEM DE PRODUTOS"));
    AdicionaBarraTopo(PanelTitulo);
    auto *coluna = new QVBoxLayout(Cliente());
    Label1 = new TLabel(QStringLiteral("Imprime Listagem de produtos agrupados por endereço e "
                                       "fornecedor."),
                        Cliente());
    Label1->SetName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    coluna->addWidget(Label1);
    coluna->addStretch(1);
    tbGerar->OnClick = {this, &TFormListPro::tbGerarClick};
    tbSair->OnClick = [this](QObject *) { Close(); };
}

TFormListPro::~TFormListPro() = default;

void TFormListPro::tbGerarClick(QObject *)
{
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    const int copias = escolha.Copias;
    TAguardeEscopo aguarde(1);
    TImpressaoMatricial saida(escolha.Porta, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(
                                                 QStringLiteral("ListagemProdutos.txt")));
    // Each copy sends its own set-up; the output is opened once and keeps every copy.
    saida.ControleInicial.clear();
    // The page-full tests use the same constant, so the output and contador_ work with one page
    // length.
    saida.LinhasPorPagina = LinhasPagina;
    saida.Iniciar();
    for (int copia = 0; copia < copias; ++copia)
        ImprimeListagemProdutos(saida);
    saida.Finalizar();
}

void TFormListPro::ImprimeListagemProdutos(TImpressaoMatricial &saida)
{
    // Draft quality, 10 cpi, condensed off, 1/6" lines.
    saida.ImprimirControle(QByteArray("\x1bx\x00\x1bP\x1b\x12\x1b"
                                      "2",
                                      9));
    // Page number, date and time are set anew for each copy. The server clock is read once, so all
    // pages of a copy show the same time.
    pagina_ = 1;
    const QDateTime agora = DataHoraServidor();
    data_ = agora.toString(QStringLiteral("dd/MM/yyyy"));
    hora_ = agora.toString(QStringLiteral("hh:mm:ss"));

    auto query = std::make_unique<TQuery>(&dbvux());
    // The supplier join is an inner one: a product with two suppliers in the company gives two
    // rows, and one with none is left out.
    query->SQL().SetText(SQLListagemProdutos);
    query->Params()[0].SetValue(Sessao.CodigoEmpresa);
    query->Open();
    query->First();
    const auto rua = [&] {
        return query->FieldByName(QStringLiteral("estend")).AsString().left(1);
    };
    const auto fornecedor = [&] {
        return query->FieldByName(QStringLiteral("parcod")).AsInteger();
    };
    // The group starts from the first row, so the loop's first pass sees no change and doesn't
    // break the page just after the headers.
    rua_ = rua();
    fornecedor_ = fornecedor();
    nomeFornecedor_ = query->FieldByName(QStringLiteral("pardes")).AsString();
    contador_ = 0;
    CabecalhoPagina(saida);
    CabecalhoRua(saida);
    CabecalhoFornecedor(saida);
    for (; !query->Eof(); query->Next()) {
        // The full address sorts before the supplier, so a supplier can come back within a street:
        // A01/5, A01/7, A02/5 gives three pages.
        if (rua() != rua_ || fornecedor() != fornecedor_) {
            rua_ = rua();
            fornecedor_ = fornecedor();
            nomeFornecedor_ = query->FieldByName(QStringLiteral("pardes")).AsString();
            NovaPagina(saida);
        }
        // The three headers use 4 + 3 + 5 = 12 lines, so a page of 66 takes 54 products and the
        // 55th opens a new page.
        if (contador_ + 1 > LinhasPagina)
            NovaPagina(saida);
        // The cells add up to 80 columns, 10 + 50 + 10 + 3 + 7, like the rules under the headers.
        // The code is zero-filled to 9 digits, so 123 prints as 000000123.
        saida.ImprimirLinha(
            Esq(query->FieldByName(QStringLiteral("estend")).AsString(), 10, true) +
            Esq(query->FieldByName(QStringLiteral("des")).AsString(), 50, true) +
            Esq(QStringLiteral("%1").arg(query->FieldByName(QStringLiteral("procod")).AsInteger(),
                                         9, 10, QLatin1Char('0')),
                10, true) +
            Esq(query->FieldByName(QStringLiteral("prounem")).AsString(), 3, true) +
            QString(7, QLatin1Char('_')));
        ++contador_;
    }
    saida.ImprimirLinha(Iguais(143));
}

void TFormListPro::NovaPagina(TImpressaoMatricial &saida)
{
    saida.QuebraPagina(TModoSaida::Ambos, false);
    ++pagina_;
    contador_ = 0;
    CabecalhoPagina(saida);
    CabecalhoRua(saida);
    CabecalhoFornecedor(saida);
}

void TFormListPro::CabecalhoPagina(TImpressaoMatricial &saida)
{
    saida.ImprimirControle(QByteArray("\x1bP"));
    // The widths 45 + 15 + 9 + 11 make 80 columns; the next two lines reach 80 with 60 + 9 + 11.
    saida.ImprimirLinha(
        Esq(RetornaNomeEmpresa(), 45) +
        Dir(QStringLiteral("Pagina: %1").arg(pagina_, 4, 10, QLatin1Char('0')), 15) +
        QStringLiteral(" Emissao:") + Dir(data_, 11));
    saida.ImprimirLinha(Esq(QStringLiteral("Listagem de produtos"), 60) +
                        Dir(QStringLiteral("Hora...:"), 9) + Dir(hora_, 11));
    saida.ImprimirLinha(Esq(QStringLiteral(" "), 60) + Dir(QStringLiteral("Usuario:"), 9) +
                        Dir(Sessao.Login.toUpper(), 11));
    saida.ImprimirLinha(Iguais(80));
    // Set rather than added, since this header opens the page: three text lines and one rule.
    contador_ = 4;
}

void TFormListPro::CabecalhoRua(TImpressaoMatricial &saida)
{
    // NovaPagina prints this header itself, hence the return, which avoids a second one. The
    // mutual recursion ends because all three headers fit on an empty page; LinhasPagina must stay
    // at 12 or more.
    if (contador_ + 3 > LinhasPagina) {
        NovaPagina(saida);
        return;
    }
    saida.ImprimirLinha(QString());
    saida.ImprimirLinha(QStringLiteral("Rua : ") + rua_);
    saida.ImprimirLinha(Iguais(80));
    contador_ += 3;
}

void TFormListPro::CabecalhoFornecedor(TImpressaoMatricial &saida)
{
    if (contador_ + 5 > LinhasPagina) {
        NovaPagina(saida);
        return;
    }
    saida.ImprimirLinha(QString());
    saida.ImprimirLinha(QStringLiteral("Fornecedor : ") + QString::number(fornecedor_) +
                        QLatin1Char(' ') + nomeFornecedor_);
    saida.ImprimirLinha(Iguais(80));
    saida.ImprimirLinha(QString());
    saida.ImprimirLinha(Esq(QStringLiteral("Endereco"), 10) + Esq(QStringLiteral("Descricao"), 50) +
                        Esq(QStringLiteral("Codigo"), 10) + Esq(QStringLiteral("UN"), 3) +
                        Esq(QStringLiteral("Qtde"), 7));
    contador_ += 5;
}
