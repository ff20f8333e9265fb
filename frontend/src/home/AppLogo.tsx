// The logo in the home page's corner.

import logoUrl from '../assets/logo-64.png'

export function AppLogo() {
  return (
    <img
      src={logoUrl}
      alt="This the App Logo"
      className="fixed right-9 bottom-9 cursor-pointer opacity-90 transition-all duration-500 hover:scale-150 hover:rotate-180 hover:opacity-100"
    />
  )
}
