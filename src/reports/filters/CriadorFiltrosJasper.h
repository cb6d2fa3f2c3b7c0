#pragma once

// Turns a filter definition into live controls on a container of a screen, and the values the
// user entered into report parameters. Callers: LimparPainel, CriarFiltros, MontarControles;
// when the report is asked for, RetornarParametros.

#include "reports/filters/CriadorComponentes.h"
#include "reports/filters/FiltroJasper.h"

#include <QList>

#include <memory>
#include <vector>

class QWidget;
class TDadosRelatorioJasper;
class TItemRelatorioJasper;

class TCriadorFiltrosJasper
{
public:
    TCriadorFiltrosJasper(QWidget *owner, QWidget *parent);
    ~TCriadorFiltrosJasper();
    TCriadorFiltrosJasper(const TCriadorFiltrosJasper &) = delete;
    TCriadorFiltrosJasper &operator=(const TCriadorFiltrosJasper &) = delete;

    // A fresh filter list: one filter per item of the five kinds, in item order (an item of
    // another class gets none). Names that would make controls clash are refused first, with
    // nothing made and the list left empty: "Nome de filtro inválido: " + the name (not an
    // identifier) or "Nome de filtro repetido: " + the name (another filter's, in any case).
    void CriarFiltros(const TDadosRelatorioJasper &dados);
    TFiltroJasper *CriarFiltroValor(const TItemRelatorioJasper *item);
    TFiltroJasper *CriarFiltroData(const TItemRelatorioJasper *item);
    TFiltroJasper *CriarFiltroSelecao(const TItemRelatorioJasper *item);
    TFiltroJasper *CriarFiltroRadio(const TItemRelatorioJasper *item);
    TFiltroJasper *CriarFiltroBusca(const TItemRelatorioJasper *item);

    // Frees every child control of the container, whoever made it.
    void LimparPainel();
    // LimparPainel, then each filter's controls in list order.
    void MontarControles();
    // One parameter per filter, in list order.
    QList<TFJParamValor> RetornarParametros() const;

    int Count() const { return int(filtros_.size()); }
    TFiltroJasper *Filtro(int indice) const { return filtros_.at(indice).get(); }
    TCriadorComponentes &Criador() { return criador_; }

private:
    template <class T> TFiltroJasper *Adiciona(const TItemRelatorioJasper *item);

    TCriadorComponentes criador_;
    std::vector<std::unique_ptr<TFiltroJasper>> filtros_;
};
