#pragma once

// The component's members that later work fills: the event list and writer and the voiding
// request (the services' container is in webservices/CTeWebServices.h). Each is declared here,
// empty, so that the component holds them in their places from the start; the issues that build
// them replace these declarations with their own headers.

namespace fiscte {

class TFisCTe;

class TEventoCTe
{
public:
    explicit TEventoCTe(TFisCTe *owner) : owner_(owner) {}
    TFisCTe *Owner() const { return owner_; }

private:
    TFisCTe *owner_;
};

} // namespace fiscte
