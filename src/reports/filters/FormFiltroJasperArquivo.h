#pragma once

// Runs a custom report: the filter controls of its definition file on Panel2, the output format
// and "Gerar", which asks the viewer for the definition's report with one parameter per filter
// in item order (after "P_USU"). Opened by a custom report's menu entry (caption and title the
// report's name) and by the designer's "Executar" (default captions).

#include "core/forms/FormBase.h"

#include <QString>

#include <memory>

class TCriadorFiltrosJasper;
class TDadosRelatorioJasper;
class TPanel;
class TRadioGroup;
class TToolBar;
class TToolButton;

class TFormFiltroJasperArquivo : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFiltroJasperArquivo(QWidget *parent = nullptr);
    ~TFormFiltroJasperArquivo() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar;
    TToolButton *tbSair;
    TRadioGroup *rgFormato;
    TPanel *Panel2;

    // The definition file to load, "rel" + code + ".xml" in the program folder (set before
    // MontarFiltros).
    QString FArquivo;
    TDadosRelatorioJasper *FDados() const { return dados_.get(); }
    TCriadorFiltrosJasper *FCriador() const { return criador_.get(); }

    // Loads FArquivo and builds its filters on Panel2. Errors reach the caller; the form then
    // stays without filter controls.
    void MontarFiltros();

    void tbGerarClick(QObject *sender);
    void tbSairClick(QObject *sender);

private:
    std::unique_ptr<TDadosRelatorioJasper> dados_;
    std::unique_ptr<TCriadorFiltrosJasper> criador_;
};

// The custom reports' opener for the menu: writes the stored definition to its file, opens a
// form with the report's name as caption and title, builds its filters and enters it in the
// list of open screens. Registered by RegistrarTelasRelatorios.
void AbreRelatorioPersonalizado(const QString &chave, int relatorioCod,
                                const QString &relatorioDes);
