import { render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { THEME_STORAGE_KEY, ThemeProvider, useTheme } from './ThemeProvider'

function systemPrefersDark(dark: boolean) {
  const matchMedia = vi.fn((query: string) => ({ matches: dark && query === '(prefers-color-scheme: dark)' }))
  vi.stubGlobal('matchMedia', matchMedia)
}

function ThemeSwitcher() {
  const { theme, setTheme } = useTheme()
  return <button onClick={() => setTheme('light')}>{theme}</button>
}

const rootClasses = () => [...document.documentElement.classList]

afterEach(() => vi.unstubAllGlobals())

describe('ThemeProvider', () => {
  it.each([
    ['nothing stored', null, false, ['dark']],
    ['an empty text stored', '', false, ['dark']],
    ['"light" stored', 'light', true, ['light']],
    ['"system" stored, system dark', 'system', true, ['dark']],
    ['"system" stored, system light', 'system', false, ['light']],
  ])('with %s the root element carries %j', (_, stored, dark, classes) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored)
    systemPrefersDark(dark)
    render(
      <ThemeProvider defaultTheme="dark">
        <span />
      </ThemeProvider>,
    )
    expect(rootClasses()).toEqual(classes)
  })

  it('does not follow a later change of the system scheme', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'system')
    systemPrefersDark(true)
    const { rerender } = render(<ThemeProvider><span /></ThemeProvider>)
    systemPrefersDark(false)
    rerender(<ThemeProvider><span /></ThemeProvider>)
    expect(rootClasses()).toEqual(['dark'])
  })

  it('setTheme stores the theme and applies it', async () => {
    render(
      <ThemeProvider defaultTheme="dark">
        <ThemeSwitcher />
      </ThemeProvider>,
    )
    await userEvent.click(screen.getByRole('button', { name: 'dark' }))
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light')
    expect(rootClasses()).toEqual(['light'])
    expect(screen.getByRole('button')).toHaveTextContent('light')
  })

  it('outside a provider offers "system" and a setTheme that does nothing', async () => {
    render(<ThemeSwitcher />)
    await userEvent.click(screen.getByRole('button', { name: 'system' }))
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBeNull()
  })
})
