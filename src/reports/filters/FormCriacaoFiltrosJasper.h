#pragma once

// "Manutenção de Filtros de Relatórios" (key "formrel"): registers a custom report (name, report
// file, menu group) over the TDMRelatorio the screen owns, and designs its filter definition with
// a live preview of the filter controls. "&Gravar" posts the report and, in one transaction,
// writes its rows and the definition (file in the program folder and relatorioxml); "&Buscar"
// reads a report's definition back; "Executar" runs the definition as last saved or read.
// TFormAddFiltroJasper asks the name and kind of a new filter.

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "platform/ui/Form.h"

#include <QPointer>

#include <memory>

class TBitBtn;
class TCriadorFiltrosJasper;
class TDBEdit;
class TDMRelatorio;
class TDadosRelatorioJasper;
class TEdit;
class TGroupBox;
class TItemRelatorioJasper;
class TMemo;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TRadioGroup;
class TSpeedButton;
class TStringGrid;
class TTabSheet;
class TValueListEditor;

// "Adicionar Filtro": the new filter's name and kind. OK refuses an empty name ("Informe o nome
// do novo filtro") and no kind ("Informe o tipo do novo filtro"), keeping the dialog open; Esc
// cancels.
class TFormAddFiltroJasper : public TForm
{
    Q_OBJECT
public:
    explicit TFormAddFiltroJasper(QWidget *parent = nullptr);

    TEdit *EditNome;
    TRadioGroup *rgTipo; // "Valor", "Data", "LooKup de Busca", "ComboBox", "Radio"
    TBitBtn *bbOk;
    TBitBtn *bbCancel;

    void bbOkClick(QObject *sender);
};

class TFormCriacaoFiltrosJasper : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCriacaoFiltrosJasper(QWidget *parent = nullptr);
    ~TFormCriacaoFiltrosJasper() override;

    TToolButton *tbExecutar;
    TGroupBox *gbInformacoes, *gbFiltros, *gbAtributos, *gbMultiLinha;
    TDBEdit *DBEdit1, *DBEdit2, *DBEditMenuCod;
    TSpeedButton *SbDir1, *bbMenu;
    TEdit *EditMenuDes;
    TValueListEditor *vlParametros;
    TPopupMenu *PopupMenu1;
    TMenuItem *NovoFiltro1;
    TSpeedButton *bbSubir, *bbDescer, *bbNovo, *bbExcluir;
    TStringGrid *sgAtributos; // property, value, hidden marker ("grande" for a wide text)
    TMemo *MemoMultLinha;
    TPageControl *PageControl1;
    TTabSheet *TbSPreview;

    TDMRelatorio *FDM() const { return dm_; }
    TDadosRelatorioJasper *FDados() const { return dados_.get(); }
    TItemRelatorioJasper *FItemAtual() const { return itemAtual_; }
    bool FAlterado() const { return alterado_; }
    TCriadorFiltrosJasper *FCriador() const { return criador_.get(); }

    TDataSource *ObtemDataSource() override;
    static void RetornaSQLMenu(QObject *sender, int tipo, QString &sql);
    // Caption := the definition's file name; the list refilled from its items; the list click.
    void AtualizarListaFiltros();
    void MostrarAtributos(TItemRelatorioJasper *item);
    // The definition to its file (program folder) and to relatorioxml, with the pending
    // attribute edit applied. Runs inside the save's transaction.
    void SalvarDefinicao();

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbExecutarClick(QObject *sender);
    void SbDir1Click(QObject *sender);
    void vlParametrosClick(QObject *sender);
    void NovoFiltroClick(QObject *sender);
    void bbExcluirClick(QObject *sender);
    void bbSubirClick(QObject *sender);
    void bbDescerClick(QObject *sender);

    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void AtualizaEstado();
    void AposRolar();
    // The preview built again from the definition; a name the builder refuses is shown.
    void ReconstroiPreview();
    // The current grid row's value into the current item's property; the preview redrawn.
    void AplicaAtributo();
    void LimpaAtributos();
    void MoveFiltro(int direcao);
    QString ChaveMenu() const;

    TDMRelatorio *dm_ = nullptr;
    std::unique_ptr<TDadosRelatorioJasper> dados_;
    std::unique_ptr<TCriadorFiltrosJasper> criador_;
    TItemRelatorioJasper *itemAtual_ = nullptr;
    bool alterado_ = false;
    bool preenchendo_ = false;
};

extern QPointer<TFormCriacaoFiltrosJasper> FormCriacaoFiltrosJasper;
