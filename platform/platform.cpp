// The platform stand-ins; their sources are added folder by folder.
namespace orvane::platform {}
