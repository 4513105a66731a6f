// The SDK library; its services are added area by area.
namespace orvane {}
