/*
 * Supplies the building blocks of query screens: free functions create queries, grids, filter
 * controls and pages, while TFormConsulta places bars and titles and runs the selections. Filter
 * rows go into a grid through TLinhasFiltro, whose row-building methods advance the shared Linha
 * counter. A TSQLParametrizado carries a selection's text and parameter values into a query, and
 * can fill a totals query with the same values. The form keeps the bar, the period controls and
 * the queries to close as members, so BarraConsulta must run before BarraTopoConsulta, and the
 * date controls must exist before PeriodoDeHoje.
 */
#include "core/forms/FormConsulta.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TQuery *CriaConsulta(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QLatin1String(nome));
    // An empty text leaves the statement unset, for queries whose SQL is given later, as
    // AbreSelecao does. The query is returned closed.
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

TQuery *ConsultaSomenteLeitura(QObject *dono, const char *nome, const QString &sql)
{
    TQuery *q = CriaConsulta(dono, nome, sql);
    // Abort raises EAbort, which stops the insert before the dataset enters the insert state and
    // is by convention not shown as an error.
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    return q;
}

TDataSource *FonteConsulta(QObject *dono, TDataSet *dados, const char *nome)
{
    auto *ds = new TDataSource(dono);
    if (nome)
        ds->setObjectName(QLatin1String(nome));
    ds->SetDataSet(dados);
    return ds;
}

TDBGrid *GradeConsulta(QWidget *pai, const char *nome, TDataSource *fonte,
                       const QList<TColunaConsulta> &colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QLatin1String(nome));
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    for (const TColunaConsulta &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(QLatin1String(c.Campo));
        // Titles are read as UTF-8 so they may hold accents; field names are read as Latin-1 and
        // should stay plain ASCII.
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        // A width of zero or less keeps the column's own default.
        if (c.Largura > 0)
            coluna->SetWidth(c.Largura);
    }
    return g;
}

TComboBox *ComboConsulta(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QLatin1String(nome));
    // The list style allows no free typing, so the choice can be read by index. The first item is
    // selected once the items are in.
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    return c;
}

TCheckBox *CheckConsulta(QWidget *pai, const char *nome, const QString &texto, bool marcado)
{
    auto *c = new TCheckBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetCaption(texto);
    c->SetChecked(marcado);
    return c;
}

TEdit *EditConsulta(QWidget *pai, const char *nome, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    if (somenteLeitura) {
        e->SetReadOnly(true);
        // Tab passes over a box the user cannot change.
        e->SetTabStop(false);
    }
    return e;
}

TToolBar *BarraConsulta(QWidget *pai, QVBoxLayout *coluna)
{
    auto *barra = new TToolBar(pai);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetShowCaptions(true);
    barra->SetButtonWidth(80);
    barra->SetButtonHeight(36);
    coluna->addWidget(barra);
    return barra;
}

TSpeedButton *BotaoLookup(QWidget *tela, QWidget *codigo)
{
    // Relies on the naming rule used by TLinhasFiltro::Lookup: the button of a code box named
    // "edCliente" is "bbedCliente". The result is null when the screen has no such button.
    return tela->findChild<TSpeedButton *>(QStringLiteral("bb") + codigo->objectName());
}

TComboBox *ComboFaixaValor(QWidget *pai, const char *nome)
{
    // The order of the items matters: LigaFaixaValor recognises the range option by its index, 2.
    return ComboConsulta(pai, nome,
                         {QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"),
                          QStringLiteral("Entre :")});
}

void LigaFaixaValor(TComboBox *condicao, QWidget *e, QWidget *ate)
{
    // The handler holds plain pointers, so both widgets must live as long as the combo box. Only
    // the third option needs a second limit, and the label "e" appears and disappears with it.
    condicao->OnChange = [condicao, e, ate](QObject *) {
        const bool entre = condicao->ItemIndex() == 2;
        ate->setVisible(entre);
        e->setVisible(entre);
    };
}

TFaixaValor CriaFaixaValor(QWidget *pai, const char *condicao, const char *de, const char *e,
                           const char *ate)
{
    TFaixaValor f;
    f.Condicao = ComboFaixaValor(pai, condicao);
    f.De = EditConsulta(pai, de);
    f.Ate = EditConsulta(pai, ate);
    f.E = new TLabel(QStringLiteral("e"), pai);
    f.E->SetName(QLatin1String(e));
    // Hidden by hand because the combo box already stands on its first option and the change
    // handler, connected below, has not run.
    f.Ate->setVisible(false);
    f.E->setVisible(false);
    LigaFaixaValor(f.Condicao, f.E, f.Ate);
    return f;
}

void TLinhasFiltro::Rotulo(const QString &texto, int linha, int coluna)
{
    Grade->addWidget(new TLabel(texto, Pai), linha, coluna);
}

TEdit *TLinhasFiltro::Lookup(const QString &titulo, const char *nome, TEdit **descricao,
                             const char *nomeDescricao, int colunas)
{
    TEdit *codigo = EditConsulta(Pai, nome);
    codigo->setMaximumWidth(90);
    auto *botao = new TSpeedButton(Pai);
    // BotaoLookup finds the button by this "bb" prefix, so the two must change together.
    botao->SetName(QLatin1String("bb") + QLatin1String(nome));
    botao->SetCaption(QStringLiteral("..."));
    Rotulo(titulo, Linha, 0);
    Grade->addWidget(codigo, Linha, 1);
    Grade->addWidget(botao, Linha, 2);
    // A null descricao gives a row with code and button only; otherwise the description box starts
    // at column 3 and spans the given number of columns.
    if (descricao) {
        *descricao = EditConsulta(Pai, nomeDescricao, true);
        Grade->addWidget(*descricao, Linha, 3, 1, colunas);
    }
    ++Linha;
    return codigo;
}

TFaixaValor TLinhasFiltro::Faixa(const QString &titulo, const char *condicao, const char *de,
                                 const char *e, const char *ate, int coluna)
{
    const TFaixaValor f = CriaFaixaValor(Pai, condicao, de, e, ate);
    Rotulo(titulo, Linha, 0);
    Grade->addWidget(f.Condicao, Linha, 1);
    Grade->addWidget(f.De, Linha, coluna);
    Grade->addWidget(f.E, Linha, coluna + 1, Qt::AlignLeft);
    // Linha advances only with the last widget, so the whole range shares one row. With Linha 4
    // and coluna 2, the first limit goes to column 2, the "e" to 3 and the second limit to 4, and
    // the next filter starts on row 5.
    Grade->addWidget(f.Ate, Linha++, coluna + 2);
    return f;
}

TComboBox *TLinhasFiltro::Combo(const QString &titulo, const char *nome, const QStringList &itens)
{
    TComboBox *combo = ComboConsulta(Pai, nome, itens);
    Rotulo(titulo, Linha, 0);
    Grade->addWidget(combo, Linha++, 1);
    return combo;
}

TLinhasFiltro::TOrdem TLinhasFiltro::Ordem(const QStringList &itens, int coluna)
{
    TOrdem ordem;
    // The control names are fixed, so a second call with the same parent would create duplicate
    // names.
    ordem.Lista = ComboConsulta(Pai, "ComboBox1", itens);
    ordem.Crescente = CheckConsulta(Pai, "cbCrescente", QStringLiteral("Crescente"));
    Rotulo(QStringLiteral("Ordenar por"), Linha, 0);
    Grade->addWidget(ordem.Lista, Linha, 1);
    Grade->addWidget(ordem.Crescente, Linha++, coluna);
    return ordem;
}

void CriaPaginasConsulta(QWidget *pai, QBoxLayout *onde, const char *nome, TPageControl *&paginas,
                         const char *nomeFiltros, TTabSheet *&filtros, const char *nomeResultado,
                         TTabSheet *&resultado)
{
    paginas = new TPageControl(pai);
    paginas->SetName(QLatin1String(nome));
    // The stretch factor gives the pages the height left over by the bars above them.
    onde->addWidget(paginas, 1);
    filtros = paginas->AddPage(QStringLiteral("Filtros"));
    filtros->SetName(QLatin1String(nomeFiltros));
    resultado = paginas->AddPage(QStringLiteral("Resultado"));
    resultado->SetName(QLatin1String(nomeResultado));
}

TEdit *LinhaCodigoConsulta(QGridLayout *grade, int linha, QWidget *pai, const QString &rotulo,
                           const QString &nome, const QString &nomeBotao, TSpeedButton **botao,
                           TEdit **descricao)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *h = new QHBoxLayout;
    auto *codigo = new TEdit(pai);
    codigo->SetName(nome);
    codigo->setMaximumWidth(80);
    // Filters typed keys only; text set by code does not pass through here.
    codigo->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    h->addWidget(codigo);
    // When botao is given, descricao must be given too, since it is written without a check. The
    // description box takes the code's name plus "Des": "edVend" gives "edVendDes".
    if (botao) {
        *botao = new TSpeedButton(pai);
        (*botao)->SetName(nomeBotao);
        (*botao)->SetCaption(QStringLiteral("..."));
        *descricao = new TEdit(pai);
        (*descricao)->SetName(nome + QStringLiteral("Des"));
        (*descricao)->SetReadOnly(true);
        (*descricao)->SetColor(clBtnFace);
        (*descricao)->setFocusPolicy(Qt::NoFocus);
        h->addWidget(*botao);
        h->addWidget(*descricao, 1);
    } else
        h->addStretch(1);
    grade->addLayout(h, linha, 1);
    return codigo;
}

TGroupBox *CriaPeriodoConsulta(QWidget *pai, const QString &rotulo, TDateTimePicker *&dti,
                               TDateTimePicker *&dtf, TCheckBox *&qualquerData)
{
    // The group box is returned without being placed in a layout of pai; the caller does that. An
    // empty rotulo adds no label before the dates.
    auto *periodo = new TGroupBox(QStringLiteral("Período"), pai);
    periodo->SetName(QStringLiteral("gbPeriodo"));
    auto *h = new QHBoxLayout(periodo);
    if (!rotulo.isEmpty())
        h->addWidget(new TLabel(rotulo, periodo));
    dti = new TDateTimePicker(periodo);
    dti->SetName(QStringLiteral("Dti"));
    dtf = new TDateTimePicker(periodo);
    dtf->SetName(QStringLiteral("Dtf"));
    qualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), periodo);
    qualquerData->SetName(QStringLiteral("CheckQData"));
    h->addWidget(dti);
    h->addWidget(new TLabel(QStringLiteral("a"), periodo));
    h->addWidget(dtf);
    h->addWidget(qualquerData);
    h->addStretch(1);
    return periodo;
}

TGroupBox *CriaStatusConsulta(QWidget *pai, const QString &titulo,
                              std::initializer_list<TStatusConsulta> caixas)
{
    auto *status = new TGroupBox(titulo, pai);
    status->SetName(QStringLiteral("gbStatus"));
    auto *h = new QHBoxLayout(status);
    for (const TStatusConsulta &c : caixas) {
        *c.Caixa = new TCheckBox(QString::fromUtf8(c.Texto), status);
        (*c.Caixa)->SetName(QString::fromLatin1(c.Nome));
        (*c.Caixa)->SetChecked(true);
        h->addWidget(*c.Caixa);
    }
    h->addStretch(1);
    return status;
}

TRadioGroup *FormatoRelatorioConsulta(QWidget *pai, const char *nome)
{
    auto *formato = new TRadioGroup(pai);
    formato->SetName(QLatin1String(nome));
    // Callers that read ItemIndex depend on this order: 0 shows on screen, 1 is PDF and 2 is
    // Excel.
    formato->Items().AddStrings(
        {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    formato->SetColumns(3);
    formato->SetItemIndex(0);
    return formato;
}

TFormConsulta::TFormConsulta(QWidget *parent, const QString &nome, const QString &titulo,
                             int largura, int altura)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(largura, altura);
}

TFormConsulta::~TFormConsulta() = default;

QVBoxLayout *TFormConsulta::Coluna()
{
    // Created on first use and then reused, because a Qt widget accepts only one layout. The bar
    // and the title therefore stack in the order in which they are requested.
    if (!coluna_) {
        coluna_ = new QVBoxLayout(Cliente());
        coluna_->setContentsMargins(0, 0, 0, 0);
    }
    return coluna_;
}

TToolBar *TFormConsulta::BarraConsulta(std::initializer_list<TBotaoConsulta> botoes)
{
    // The leading :: is needed, since the method hides the free function of the same name. Each
    // created button is stored through the address in its entry, in the order of the list.
    ToolBar1 = ::BarraConsulta(Cliente(), Coluna());
    for (const TBotaoConsulta &b : botoes)
        *b.Botao = ToolBar1->AddButton(QLatin1String(b.Nome), QString::fromUtf8(b.Texto));
    return ToolBar1;
}

void TFormConsulta::BarraTopoConsulta(const QString &titulo)
{
    // Uses the ToolBar1 set by BarraConsulta, which has to be called first. This is the
    // alternative to TituloConsulta, which puts the title in the column instead; both set
    // PanelTitulo.
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, titulo);
    AdicionaBarraTopo(PanelTitulo);
}

TPanel *TFormConsulta::TituloConsulta(const QString &texto)
{
    PanelTitulo = new TPanel(Cliente());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(texto);
    PanelTitulo->setMinimumHeight(28);
    Coluna()->addWidget(PanelTitulo);
    return PanelTitulo;
}

void TFormConsulta::CriaPeriodo(QWidget *pai, bool qualquerData)
{
    // The controls are created but not placed, so the caller must add them to a layout.
    CheckQData = CheckConsulta(pai, "CheckQData", QStringLiteral("Qualquer Data"), qualquerData);
    Dti = new TDateTimePicker(pai);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(pai);
    Dtf->SetName(QStringLiteral("Dtf"));
}

TComboBox *TFormConsulta::LinhaDatas(TLinhasFiltro &linhas, const QStringList &itens, int coluna)
{
    CheckQData = CheckConsulta(linhas.Pai, "CheckQData", QStringLiteral("Qualquer Data"));
    TComboBox *datas = ComboConsulta(linhas.Pai, "ComboData", itens);
    Dti = new TDateTimePicker(linhas.Pai);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(linhas.Pai);
    Dtf->SetName(QStringLiteral("Dtf"));
    linhas.Rotulo(QStringLiteral("Data"), linhas.Linha, 0);
    linhas.Grade->addWidget(datas, linhas.Linha, 1);
    linhas.Grade->addWidget(Dti, linhas.Linha, coluna);
    linhas.Grade->addWidget(Dtf, linhas.Linha, coluna + 1);
    // Advances the row after its last widget. With coluna 2 the dates take columns 2 and 3 and the
    // check box column 4.
    linhas.Grade->addWidget(CheckQData, linhas.Linha++, coluna + 2);
    return datas;
}

void TFormConsulta::AbreSelecao(TQuery &query, const TSQLParametrizado &sql, bool primeira,
                                const char *atual, const Variant &valor)
{
    // Keeps bound controls from following the query while it is closed and refilled. Each
    // DisableControls needs its EnableControls, hence the catch that restores them and passes the
    // error on.
    query.DisableControls();
    try {
        query.Close();
        query.SQL().SetText(sql.Texto());
        // The values go in after the text, because the parameters belong to the new statement. The
        // optional atual names one more parameter, which must exist in that statement.
        sql.AtribuiParametros(query);
        if (atual)
            query.ParamByName(QLatin1String(atual)).SetValue(valor);
        AbreTabela(query);
        if (primeira)
            query.First();
    } catch (...) {
        query.EnableControls();
        throw;
    }
    query.EnableControls();
}

void TFormConsulta::AbreDetalhe(TQuery &query, std::initializer_list<Variant> chaves, bool comAviso)
{
    query.Close();
    int i = 0;
    // Keys are matched by position, not by name: {10, 2} puts 10 in the first parameter and 2 in
    // the second. The query must have at least as many parameters as keys.
    for (const Variant &chave : chaves)
        query.Params()[i++].SetValue(chave);
    if (comAviso)
        AbreTabela(query);
    else
        query.Open();
}

std::unique_ptr<TQuery> TFormConsulta::TotaisSelecao(const QString &sql, const TSQLParametrizado &p)
{
    // The query has no owner object, so it lives only as long as the returned pointer. It receives
    // the parameter values of p, which keeps the totals on the same filter as the selection when
    // both use the same p.
    auto totais = std::make_unique<TQuery>(&dbvux());
    totais->SQL().SetText(sql);
    p.AtribuiParametros(*totais);
    AbreTabela(*totais);
    return totais;
}

QString TFormConsulta::ArquivoNaAreaDeTrabalho(const QString &prefixo)
{
    // The time is written without colons, which Windows does not allow in file names: 14:07:09
    // becomes "140709". No extension is added, and two calls in the same second with one prefix
    // give the same name.
    return QDir(PastaDesktop())
        .filePath(prefixo + DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss")));
}

void TFormConsulta::ExportaSelecao(TDataSet *dados, const QString &arquivo)
{
    // Active is tested first, so a closed dataset is never asked whether it is empty.
    if (!dados->Active() || dados->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser Exportado!"), MENS_ADVERTENCIA);
        return;
    }
    ExportaParaArquivo(*dados, arquivo);
}

void TFormConsulta::ReaproveitaAtual(const QString &pergunta, const std::function<void()> &copia)
{
    try {
        if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
            return;
        copia();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormConsulta::PintaGrade(TDBGrid *grade, const std::function<TColor()> &cor)
{
    // The colour function is copied into the handler and called for every cell drawn, so it should
    // be quick and whatever it refers to must outlive the grid's use of it. Returning clNone skips
    // the custom drawing.
    grade->OnDrawColumnCell = {this, [this, grade, cor](QObject *, const QRect &rect, int,
                                                        TColumn *coluna, TGridDrawState estado) {
                                   const TColor c = cor();
                                   if (c != clNone)
                                       DesenhaCelulaGrid(grade, c, rect, this, estado, coluna);
                               }};
}

void TFormConsulta::PeriodoDeHoje()
{
    // The server's date is read once, so both ends get the same day even around midnight and
    // whatever the workstation's clock says.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormConsulta::LigaLookups(std::initializer_list<TLookupConsulta> lookups,
                                const std::function<void(QObject *, int, QString &)> &sql)
{
    // One sql callback serves the whole list, so it has to tell from its arguments which lookup is
    // asking.
    for (const TLookupConsulta &l : lookups)
        TCriadorLookup::Create(l.Codigo, {l.Descricao}, l.Botao, sql);
}

void TFormConsulta::BuscaPorTitulo(TDBGrid *grade)
{
    // The clicked column decides where the search is made; the handler replaces any earlier
    // OnTitleClick of the grid.
    grade->OnTitleClick = [](TColumn *coluna) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de NF"),
                          QStringLiteral("NF não encontrada."));
    };
}

void TFormConsulta::FechaAoSair(std::initializer_list<TQuery *> consultas)
{
    // Replaces the previous list, so a second call must name the earlier queries again. The
    // pointers are not owned and must stay valid until FormClose.
    fechar_ = consultas;
}

void TFormConsulta::FormClose(QObject *sender, TCloseAction &action)
{
    // The queries are closed before the base class handles the closing and can change action; no
    // entry may be null.
    for (TQuery *q : fechar_)
        q->Close();
    TFormBase::FormClose(sender, action);
}
