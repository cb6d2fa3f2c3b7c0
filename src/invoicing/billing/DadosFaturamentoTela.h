#pragma once

#include "invoicing/billing/ServicoFaturamentoPedidos.h"

#include <QList>
#include <QString>
#include <functional>

class QGridLayout;
class QVBoxLayout;
class QWidget;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TSpeedButton;

// The group "Dados do Faturamento" both billing screens share: issue and departure dates, the
// departure time, carrier, vehicle, driver and bank-slip charge type, each code with its lookup.
// `carregamento`: the loading screen's variant (active carriers and vehicles only; a found
// vehicle gives its driver only while the driver edit is empty).
class TGrupoDadosFaturamento
{
public:
    TGrupoDadosFaturamento(QWidget *pai, bool carregamento);

    TGroupBox *Grupo;
    TDateTimePicker *DEmi;
    TDateTimePicker *DSaida;
    TDateTimePicker *HSaida;
    TEdit *EditT, *EditTDes, *EditV, *EditVDes, *EditM, *EditMDes, *EditBol, *EditBolDes;
    TSpeedButton *bbT, *bbV, *bbM, *bbBol;
    TCriadorLookup *LookupT, *LookupV, *LookupM, *LookupBol;

    // The pickers at the server's date and time.
    void IniciaDatas();
    // What the run needs from the group, with the session's company and employee.
    TDadosFaturamento Dados() const;
    // The four edits read-only (idle) or editable, the list buttons following.
    void Habilita(bool habilitado);

private:
    void VeiculoEncontrado();
    bool carregamento_;
};

// A code edit with its description and list button in a grid row: label, code, description,
// button; names "Edit…", "Edit…Des", "bb…".
void LinhaLookupFaturamento(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                            const QString &nome, TEdit *&codigo, TEdit *&descricao,
                            TSpeedButton *&botao, const QString &nomeDescricao = QString(),
                            const QString &nomeBotao = QString());

// The top of both billing screens in `coluna`: the title panel and the page control with its
// two pages (the first shown).
struct TPaginasFaturamento
{
    TPanel *Titulo;
    TPageControl *Paginas;
    TTabSheet *Primeira;
    TTabSheet *Segunda;
};
TPaginasFaturamento CriaPaginasFaturamento(QWidget *pai, QVBoxLayout *coluna, const QString &titulo,
                                           const QString &primeira, const QString &nomePrimeira,
                                           const QString &segunda, const QString &nomeSegunda);

// The run wired to a screen: its log into the memo, the questions as yes/no messages, the
// result page shown when the first order passes.
void LigaServicoTela(TServicoFaturamentoPedidos &servico, TMemo *memo, TPageControl *paginas,
                     TTabSheet *resultado);

// The closing question of both screens ("Deseja faturar antes de sair?", Yes/No/Cancel) when
// `perguntar`: Yes runs `faturar`; false (keep the screen open) on Cancel.
bool PodeFecharSemFaturar(bool perguntar, const std::function<void()> &faturar);
