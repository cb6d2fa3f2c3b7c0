#pragma once

#include "core/forms/FormBase.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <utility>

class QGridLayout;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TSpinEdit;

// The lookups of the report request screens: kind 1 gives the description by code (":0"), kind 2
// the listing filtered by description ("like :0"), code titled "Código", description
// "Descrição", ordered by the description. A variant (a restriction, other titles or columns)
// is its base with its differences.
enum class TLookupRel {
    Empresa,
    EmpresaUsuario, // the logged user's active companies
    Parceiro,
    ParceiroAtivo,     // not inactive
    ParceiroHistorico, // distinct, titled "Codigo", "cliente", "Fantasia"
    ParceiroPagar,     // partner of the payables screens (client, supplier or representative)
    Cliente,
    ClienteFantasia, // shows and searches the trade name
    GrupoCliente,
    Representante,
    RepresentanteAtivo,
    CategoriaRepresentante,
    Supervisor,
    Promotor,
    TipoCobranca,
    TipoCobrancaBaixa, // with "BAIXA AUTOMATICA" and "LANC NO CAIXA"
    Carteira,
    CarteiraCliente,
    CentroCusto,
    CentroCustoAtivo, // levels 2 and 3, active
    AreaVenda,
    Localidade,
    Conta,
    ContaAtiva, // not inactive, with its group
    GrupoConta,
    Funcionario,
    Usuario, // the users (usu), by their party
    Caixa,
    PontoVenda,
    Fornecedor,
    FornecedorCNPJ,    // with its "CNPJ"
    FornecedorProduto, // suppliers with supplier-product rows
    FornecedorAtivo,   // not inactive
    Motorista,
    Veiculo,
    Estado,
    Municipio,
    Rota,
    Regiao,
    Produto,
    Marca,
    Familia,
    Aplicacao,
    OperacaoFiscal,
    TipoOperacao,
    PlanoPagamento,
    Carregamento, // loadings that carried invoices, by their driver
};
TSQLLookupEvent ConsultaLookupRel(TLookupRel lookup);

// A date group of a request screen: "De", "Até", "Qualquer data" and, where the row has one, the
// "Tipo de Data" combo.
struct TGrupoDataRel
{
    TDateTimePicker *De = nullptr;
    TDateTimePicker *Ate = nullptr;
    TCheckBox *Qualquer = nullptr;
    TComboBox *Tipo = nullptr;
};

// A request's parameters in the order added, written for the outside viewer (dates yyyy-mm-dd)
// or for the print manager ("&" pairs, values encoded, dates dd/mm/yyyy). An empty text filter
// travels as "0" unless added with KeepEmpty.
class TPedidoRelatorio
{
public:
    void Texto(const QString &nome, const QString &valor);
    // An empty value stays empty (print-manager rows that send it so).
    void TextoVazio(const QString &nome, const QString &valor);
    void Edit(const QString &nome, const TEdit *edit);
    // The code as an integer (0 when empty or not a number); with the lookup's description
    // edit, the chosen codes joined by commas when it shows "VÁRIOS".
    void Inteiro(const QString &nome, TEdit *edit, TEdit *descricao = nullptr);
    // An edit's code as an integer: 0 when empty or not a number.
    static qlonglong CodigoInteiro(const TEdit *edit);
    // The item index of a combo or radio group, plus `soma`.
    void Indice(const QString &nome, int indice, int soma = 0);
    void Marca(const QString &nome, const TCheckBox *marca, const QString &sim, const QString &nao);
    // The code, or the codes joined by commas when the lookup shows "VÁRIOS".
    void Lista(const QString &nome, TEdit *codigo, TEdit *descricao);
    void Data(const QString &nome, const QDate &data);
    // P_DTQD<k> ("S"/"N"), P_DTDE<k>, P_DTATE<k>.
    void GrupoData(const QString &k, const TGrupoDataRel &grupo);
    // P_DTQD<k>, P_TPDT<k> (the "Tipo de Data" index plus `soma`), P_DTDE<k>, P_DTATE<k>.
    void GrupoDataTipo(const QString &k, const TGrupoDataRel &grupo, int soma);
    // A "contains" pattern: "%" + text + "%", "0" when empty. The report binds it with like.
    void Padrao(const QString &nome, const TEdit *edit);

    // Name and value as the outside viewer receives them.
    QList<QPair<QString, QString>> Pares() const;
    TRelatorioVisualizador ParaVisualizador(const QString &relatorio) const;
    QString ParaGerenciador() const;

private:
    struct TItem
    {
        QString Nome;
        QString Valor;
        QDate Data; // a date parameter: its text depends on the destination
        bool Vazio = false;
    };
    QList<TItem> itens_;
};

// The report request screens: filters in a grid, "Formato" ("Visualização", "PDF",
// "Excel(XLS)") and "&Imprimir". A member declares its controls in its constructor with the
// builders below, its report name, its checks and its parameters in order; the base opens it
// (pickers at the server date, combos from the database) and runs the request.
class TFormRelBase : public TFormBase
{
    Q_OBJECT
public:
    ~TFormRelBase() override;

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltros;
    TRadioGroup *rgFormato;
    TBitBtn *bbImprimir;

    // Takes the place of the base form's create step: the pickers, the combos.
    void FormCreate(QObject *sender) override;
    // "&Imprimir": the checks, then the request in the chosen format (or the print manager).
    void bbImprimirClick(QObject *sender);
    // A value filter left: "," becomes ".".
    static void EditValorExit(TEdit *edit);

    TFormatoRelatorio Formato() const;
    virtual QString NomeRelatorio() const = 0;
    // The parameters as the controls stand.
    TPedidoRelatorio Pedido() const;
    // A check box of a titled box: caption, name, checked.
    struct TMarcaRel
    {
        QString Titulo;
        QString Nome;
        bool Marcada = false;
    };

    // The print manager's operation of the screens that use it (empty: the viewer).
    virtual QString OperacaoGerenciador() const { return QString(); }
    // The print manager's parameter text: the request's "&" pairs, unless the screen writes its
    // own.
    virtual QString TextoGerenciador() const { return Pedido().ParaGerenciador(); }

protected:
    TFormRelBase(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                 const QString &tituloPainel);

    virtual void Parametros(TPedidoRelatorio &pedido) const = 0;
    // The row's checks; false stops the request (the check shows its message).
    virtual bool Verifica() const { return true; }

    // --- builders: each adds a row to the filter grid (or beside the format) --------------
    TGrupoDataRel GrupoData(const QString &rotulo, const QString &k, const QStringList &tipos = {},
                            const QString &nomeTipo = QString(), bool qualquer = true);
    TEdit *Codigo(const QString &rotulo, const QString &nomeCodigo, TLookupRel lookup,
                  bool multi = false, TEdit **descricao = nullptr);
    // A code filter with the screen's own statements; without them (null) the edits and the
    // button stand alone, for a lookup the screen wires itself.
    TEdit *Codigo(const QString &rotulo, const QString &nomeCodigo, const TSQLLookupEvent &sql,
                  bool multi = false, TEdit **descricao = nullptr);
    TEdit *Texto(const QString &rotulo, const QString &nome, int largura = 120);
    // A value filter: leaving it turns "," into ".".
    TEdit *Valor(const QString &rotulo, const QString &nome);
    // A number with arrows (a year spinner).
    TSpinEdit *Numero(const QString &rotulo, const QString &nome);
    TComboBox *Combo(const QString &rotulo, const QString &nome, const QStringList &itens);
    TRadioGroup *Radio(const QString &titulo, const QString &nome, const QStringList &itens,
                       int colunas = 0);
    TCheckBox *Check(const QString &titulo, const QString &nome, bool marcada = false);
    // Check boxes side by side in a titled box (" Incluir Contas de:" …).
    QList<TCheckBox *> Marcas(const QString &titulo, const QString &nomeGrupo,
                              const QList<TMarcaRel> &marcas);
    // "Tipo de Cobrança" (`cbTipoCobranca`): "Todos" and the collection document kinds.
    TComboBox *ComboTipoCobranca();
    // The box "Operação" with "Venda", "Bonificação", "Troca" and "Devolução", all checked, named
    // as given in that order.
    QList<TCheckBox *> MarcasOperacao(const QStringList &nomes);
    // A button beside "&Imprimir".
    TBitBtn *Botao(const QString &nome, const QString &legenda);
    // A pickers' group that keeps its design date (08/10/2001) on opening.
    void NaoPreenche(const TGrupoDataRel &grupo);
    // A representative without the right to see others' sales requests for himself: his code
    // in the seller's edit (looked up), the edit read-only and its list button disabled.
    void FixaVendedorSemDireito(TEdit *vendedor, const QString &nomeBotao);
    // A combo filled on opening with "Todos" and the distinct document kinds of the collection
    // types.
    void CarregaTiposCobranca(TComboBox *combo);

    QGridLayout *Grade() const { return grade_; }

private:
    // The next half row of the filter grid (row, first column); a full row.
    std::pair<int, int> ProximaCasa();
    void ProximaLinhaInteira();
    void PoeOpcao(QWidget *opcao);

    QGridLayout *grade_ = nullptr;
    bool metade_ = false;
    QGridLayout *opcoes_ = nullptr;
    int linha_ = 0;
    int opcao_ = 0;
    QList<TDateTimePicker *> datas_;
    QList<TComboBox *> tiposCobranca_;
};
