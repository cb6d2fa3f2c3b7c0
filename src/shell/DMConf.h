#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <span>

class TDatabase;
class TDataSet;
class TDataSource;
class TMenuDados;
class TQuery;
class TUpdateSQL;

// The company configuration data module: the company's `conf` row (QueryConf) and the tables
// edited with it on the configuration screen — printers, automatic prints, default client (its
// price books and collection types), collection-ruler messages, point-of-sale settings and
// terminals — each with cached updates and its own write statements; and the menu rows of the
// tree menu (QMenu, shared with the screen rights), made the program's with DefineMenuDados.
//
// Rules kept here: putting the row into edit puts each detail into edit (its first row, or a
// new one); posting the row checks `conf_perc_fat_cpf` (0 to 100) and posts every detail in
// edit; reopening or cancelling the row reopens the details for the current company; new keys
// are drawn from their sequences when the row is posted.
class TDMConf : public QObject
{
    Q_OBJECT
public:
    explicit TDMConf(TDatabase *database, QObject *parent = nullptr);
    ~TDMConf() override;

    TDatabase *Database() const { return database_; }

    TQuery *QueryConf = nullptr;
    TUpdateSQL *UsConf = nullptr;
    TDataSource *DsConf = nullptr;
    TQuery *QImpressora = nullptr;
    TUpdateSQL *UsImpressora = nullptr;
    TDataSource *DsImpressora = nullptr;
    TQuery *QEsi = nullptr;
    TUpdateSQL *UsEsi = nullptr;
    TDataSource *DsEsi = nullptr;
    TQuery *QConfCliPadrao = nullptr;
    TUpdateSQL *UsConfCliPadrao = nullptr;
    TDataSource *DsConfCliPadrao = nullptr;
    TQuery *QConfCliPadraoLP = nullptr;
    TUpdateSQL *UsConfCliPadraoLP = nullptr;
    TDataSource *DsConfCliPadraoLP = nullptr;
    TQuery *QConfCliPadraoTC = nullptr;
    TUpdateSQL *UsConfCliPadraoTC = nullptr;
    TDataSource *DsConfCliPadraoTC = nullptr;
    TQuery *QueryConfReguaCob = nullptr;
    TUpdateSQL *UsConfReguaCob = nullptr;
    TDataSource *DsConfReguaCob = nullptr;
    TQuery *QueryPDV = nullptr;
    TUpdateSQL *UsPDV = nullptr;
    TDataSource *DsPDV = nullptr;
    TQuery *QueryPDVi = nullptr;
    TUpdateSQL *UsPDVi = nullptr;
    TDataSource *DsPDVi = nullptr;

    // The tree menu's rows; QMenu is MenuDados->QMenu.
    TMenuDados *MenuDados = nullptr;
    TQuery *QMenu = nullptr;

    // The company whose configuration is open (the session's unless AbreConfiguracao chose).
    int Empresa() const;
    // Opens the company's row (and, through its scroll, the details).
    void AbreConfiguracao(int empresa);
    // Reopens the details for the current company.
    void ReabreDetalhes();

    // Posts the source's dataset when it is inserting or altering.
    static void PostaSeEditando(TDataSource *fonte);
    // Puts the query into edit when it has rows, otherwise inserts one.
    static void EditaOuInsere(TQuery *query);

    // The datasets whose cached changes the configuration screen applies, in its order, after
    // the row itself: printers, automatic prints, default client, its price books, its
    // collection types, ruler messages, point-of-sale settings, terminals.
    QList<TQuery *> DetalhesGravacao() const;

    // Set by the configuration screen while it exists: refresh its hand-filled controls after
    // the row was opened, scrolled or cancelled.
    std::function<void()> AoAtualizarRegistro;

    // Gives up a new ruler message row that has no days yet (one EditaOuInsere added), so that
    // locating or posting another message does not post it.
    void DescartaReguaIncompleta();

    void QueryConfNewRecord(TDataSet &dataSet);
    void QueryConfAfterEdit(TDataSet &dataSet);
    void QueryConfBeforePost(TDataSet &dataSet);
    void QueryConfAfterScroll(TDataSet &dataSet);

private:
    void MontaGravacaoConf();
    TQuery *CriaQuery(const char *nome, const QString &sql, TUpdateSQL *&us, TDataSource *&ds,
                      const QString &tabela, const QStringList &colunas, const QStringList &chaves);

    TDatabase *database_;
    int empresa_ = 0;
    bool empresaDefinida_ = false;
};

// The instance start-up created (null when there is none).
extern QPointer<TDMConf> DMConf;

// How the configuration screen shows the row and its details: one item per page, group box or
// control, in screen order. A control's caption is the label of its `conf` column (the same
// label the field carries) unless the item gives its own.
enum class TControleTelaConf {
    Pagina,      // a new page (Caption)
    Grupo,       // a new section of the page: a group box, or none when Caption is empty
    Check,       // data check box "S"/"N"
    Caixa,       // label and data edit box (Largura), then a "..." button or a unit label
    Radio,       // data radio group (Valores, Itens, Colunas)
    Lista,       // label and data drop-down list (Valores)
    CaixaCodigo, // a code box with its list button and read-only description
    Especial     // a part the screen builds itself (Coluna names it)
};
// The dataset a control is bound to.
enum class TFonteTelaConf { Conf, CliPadrao, CliPadraoLP, PDV };
struct TItemTelaConf
{
    TControleTelaConf Controle;
    const char *Coluna = "";
    const char *Caption = nullptr; // null: the column's label
    const char *Dica = "";         // hint, when any
    TFonteTelaConf Fonte = TFonteTelaConf::Conf;
    int Largura = 0;
    const char *Valores = ""; // "|"-separated
    const char *Itens = "";   // "|"-separated captions of a radio group
    int Colunas = 1;
    const char *Botao = "";   // name of the "..." button after a box
    const char *Unidade = ""; // text of the label after a box
    const char *Sufixo = "";  // a second control of the same column ends its name with this
    bool SemEnter = false;    // Enter does not move on from this box
    bool Senha = false;       // typed masked
};
std::span<const TItemTelaConf> ItensTelaConf();
// The item's caption: its own, or its column's label.
QString CaptionTelaConf(const TItemTelaConf &item);
