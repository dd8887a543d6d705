// Named rules, named captures and match callbacks of the parser library.
#include <stdexcept>

#include "parser_rules.h"
#include "velmora/toss.h"

namespace velmora {
namespace parser {
namespace detail {

result_t namedrule_::subparse(source_t& src, options opt) const
{
    // Looked up at every attempt, so a name may be defined or redefined
    // after the grammars that use it were built.
    auto it = table->find(name);
    if (it == table->end() || !it->second)
        toss(std::logic_error("named rule '" + name + "' was used but has not been defined"));
    return it->second->parse(src, opt);
}

result_t namedresult_::subparse(source_t& src, options opt) const
{
    result_t r = rule->parse(src, opt);
    if (r && opt.results) (*opt.results)[name] = *r;
    return r;
}

std::string namedresult_::subtypeinfo() const { return rule->typeinfo() + "[" + name + "]"; }

result_t fn_::subparse(source_t& src, options opt) const
{
    found_t found;
    found.before = src;
    found.result = rule->parse(src, opt);
    if (!found.result) return boost::none;
    found.after = src;
    callback(found);
    src = found.after;
    return found.result;
}

std::string fn_::subtypeinfo() const { return rule->typeinfo() + ".fn()"; }

}  // namespace detail

handle handle::fn(callback_t callback) const { return handle(new detail::fn_(std::move(callback), detail::_use(*this))); }

handle handle::capture(const std::string& name) const
{
    return handle(new detail::namedresult_(name, detail::_use(*this)));
}

named_rules::obj::obj(const std::string& name, const boost::shared_ptr<table_t>& table)
    : handle(new detail::namedrule_(name, table)), _name(name), _table(table)
{
}

named_rules::obj& named_rules::obj::operator=(const handle& h)
{
    (*_table)[_name] = detail::_use(h);
    return *this;
}

named_rules::named_rules() : _table(boost::make_shared<table_t>()) {}

void named_rules::clear()
{
    // Swap first: releasing the rules may release the last other owners.
    table_t gone;
    gone.swap(*_table);
}

}  // namespace parser
}  // namespace velmora
